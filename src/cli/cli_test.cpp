/*
 * Tests the command-line layer. ParseFlags is checked for its flag forms and error messages,
 * AlignColumns for padding cells, and cli::Run for routing a command line to a subcommand. That
 * covers the order of argument checks, pre-run hooks and required-flag checks.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command.h"
#include "cli/flags.h"
#include "cli/tabwriter.h"

namespace vorlane::cli {
namespace {

struct Parsed {
  std::unique_ptr<FlagSet> set;
  Result<std::vector<std::string>> words;
};

// The FlagSet lives on the heap and is returned next to the parsed words. The pointer given to
// ParseFlags stays valid, so Lookup can still read the values later. Defaults: targets {"a"}, tail
// 20.
Parsed ParseWith(const std::vector<std::string>& args) {
  auto set = std::make_unique<FlagSet>();
  set->Bool("json", 'j', false, "");
  set->Bool("dry-run", 'n', false, "");
  set->String("message", 'm', "", "");
  set->StringList("targets", 't', {"a"}, "");
  set->Int("tail", 0, 20, "");
  set->StringArray("surface", 0, {}, "");
  auto words = ParseFlags({set.get()}, args);
  return Parsed{std::move(set), std::move(words)};
}

// "--" ends flag parsing, so "--json" and "-z" after it are kept as words with "x" and "y".
// "--targets b,c" then "-t d" gives {"b","c","d"}. The default "a" is dropped on first use.
TEST(ParseFlags, Forms) {
  auto p = ParseWith({"x", "--json", "-m", "hello world", "y", "--tail=5", "--targets", "b,c",
                      "-t", "d", "--surface", "kiro=cli,x", "--surface=a=b", "--", "--json",
                      "-z"});
  ASSERT_TRUE(p.words.ok()) << p.words.error().message;
  EXPECT_EQ(*p.words, (std::vector<std::string>{"x", "y", "--json", "-z"}));
  EXPECT_TRUE(p.set->Lookup("json")->bool_value);
  EXPECT_EQ(p.set->Lookup("message")->string_value, "hello world");
  EXPECT_EQ(p.set->Lookup("tail")->int_value, 5);
  // The first use replaces the default; later ones add to it.
  EXPECT_EQ(p.set->Lookup("targets")->list_value, (std::vector<std::string>{"b", "c", "d"}));
  // A string array keeps each occurrence whole, commas included.
  EXPECT_EQ(p.set->Lookup("surface")->list_value, (std::vector<std::string>{"kiro=cli,x", "a=b"}));
}

TEST(ParseFlags, ShorthandGroupsAndAttachedValues) {
  // In "-jnmmsg", j and n are bools, and m takes the rest of the group, "msg", as its value.
  auto p = ParseWith({"-jnmmsg"});
  ASSERT_TRUE(p.words.ok());
  EXPECT_TRUE(p.set->Lookup("json")->bool_value);
  EXPECT_TRUE(p.set->Lookup("dry-run")->bool_value);
  EXPECT_EQ(p.set->Lookup("message")->string_value, "msg");
  // "--json=false" still marks the flag as changed. The quoted "\"a,b\"" keeps its comma inside
  // one list item.
  auto q = ParseWith({"--json=false", "-m=v", "--targets", "\"a,b\",c"});
  ASSERT_TRUE(q.words.ok());
  EXPECT_FALSE(q.set->Lookup("json")->bool_value);
  EXPECT_TRUE(q.set->Lookup("json")->changed);
  EXPECT_EQ(q.set->Lookup("message")->string_value, "v");
  EXPECT_EQ(q.set->Lookup("targets")->list_value, (std::vector<std::string>{"a,b", "c"}));
}

TEST(ParseFlags, Errors) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {{"--bogus"}, "unknown flag: --bogus"},
      {{"-v"}, "unknown shorthand flag: 'v' in -v"},
      {{"-jv"}, "unknown shorthand flag: 'v' in -jv"},
      {{"--message"}, "flag needs an argument: --message"},
      {{"-m"}, "flag needs an argument: 'm' in -m"},
      {{"--tail", "x"},
       "invalid argument \"x\" for \"--tail\" flag: strconv.ParseInt: parsing \"x\": invalid syntax"},
      {{"--json=maybe"},
       "invalid argument \"maybe\" for \"-j, --json\" flag: strconv.ParseBool: parsing \"maybe\": "
       "invalid syntax"},
      {{"---x"}, "bad flag syntax: ---x"},
  };
  // Each case must fail with exactly the given message. A bool flag's error names both of its
  // forms, "-j, --json".
  for (const Case& c : cases) {
    auto p = ParseWith(c.args);
    ASSERT_FALSE(p.words.ok()) << c.want;
    EXPECT_EQ(p.words.error().message, c.want);
  }
}

TEST(AlignColumns, BlocksOfConsecutiveLines) {
  // Tab-separated lines form a block while they are consecutive. "one-cell line" has no tab, so it
  // ends the first block and the next block is measured on its own. Each column is padded to its
  // widest cell plus two spaces.
  std::string in =
      "Header:\n"
      "  a\tshort\n"
      "  longer\tx\n"
      "one-cell line\n"
      "k\tv\tdescription\n"
      "key2\tdefault-value\td\n";
  std::string want =
      "Header:\n"
      "  a       short\n"
      "  longer  x\n"
      "one-cell line\n"
      "k     v              description\n"
      "key2  default-value  d\n";
  EXPECT_EQ(AlignColumns(in), want);
  // Widths count code points, not bytes.
  EXPECT_EQ(AlignColumns("é\tx\nab\ty\n"), "é   x\nab  y\n");
}

TEST(CommandRun, RoutesFlagsAndChecks) {
  // silence_errors is set on the root. out_stream is pointed at a local stream, and Command::Out
  // takes it from the root for every subcommand.
  auto root = NewCommand("tool", "");
  root->silence_errors = true;
  std::string seen;
  auto sub = NewCommand("sub <x>", "a sub");
  sub->flags.String("name", 'n', "", "");
  sub->args_check = ExactArgs(1);
  sub->run = [&seen](Command& c, const Args& a) -> Status {
    seen = c.GetString("name") + ":" + a[0];
    return Status::Ok();
  };
  root->Add(std::move(sub));
  std::ostringstream out;
  root->out_stream = &out;
  // Flags may come before the command word: they are parsed by the command found.
  Outcome o = cli::Run(*root, {"--name", "v", "sub", "arg"});
  ASSERT_TRUE(o.status.ok()) << o.status.error().message;
  EXPECT_EQ(seen, "v:arg");
  o = cli::Run(*root, {"sub", "--name", "w", "arg"});
  ASSERT_TRUE(o.status.ok()) << o.status.error().message;
  EXPECT_EQ(seen, "w:arg");
  o = cli::Run(*root, {"sub"});
  ASSERT_FALSE(o.status.ok());
  EXPECT_EQ(o.status.error().message, "accepts 1 arg(s), received 0");
  // On failure Outcome still names the command that was reached, here "sub".
  EXPECT_EQ(o.command->Name(), "sub");
  o = cli::Run(*root, {"nope"});
  ASSERT_FALSE(o.status.ok());
  EXPECT_EQ(o.status.error().message, "unknown command \"nope\" for \"tool\"");
  // The error's subject holds the unknown word so callers can read it back.
  EXPECT_EQ(o.status.error().subject, "nope");
}

TEST(CommandRun, RequiredFlagsAfterPreRun) {
  auto root = NewCommand("tool", "");
  std::vector<std::string> order;
  // The root's persistent hook is run for the subcommand it is passed: c is "sync", not the root.
  // The hook sets silence_usage on that subcommand.
  root->persistent_pre_run = [&order](Command& c, const Args&) -> Status {
    order.push_back("pre:" + c.Name());
    c.silence_usage = true;
    return Status::Ok();
  };
  auto sub = NewCommand("sync", "");
  sub->flags.String("to", 0, "", "").required = true;
  sub->run = [](Command&, const Args&) { return Status::Ok(); };
  root->Add(std::move(sub));
  // The required-flag error comes after the hook has run, which the recorded order and
  // silence_usage both show.
  Outcome o = cli::Run(*root, {"sync"});
  ASSERT_FALSE(o.status.ok());
  EXPECT_EQ(o.status.error().message, "required flag(s) \"to\" not set");
  EXPECT_EQ(order, std::vector<std::string>{"pre:sync"});
  EXPECT_TRUE(o.command->silence_usage);
}

}  // namespace
}  // namespace vorlane::cli
