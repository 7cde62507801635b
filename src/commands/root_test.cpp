/*
 * Tests the unknown-command helpers of root.h and the help-topic helpers of help.h against a stub
 * tree. FullTree registers thirty-one top-level names, each with a run that succeeds, so candidate
 * lists and suggestions are computed over the same set of names as in the shell.
 */
#include "commands/root.h"

#include <gtest/gtest.h>

#include "commands/help.h"

namespace vorlane::commands {
namespace {

// A tree with every top-level name the shell registers, so suggestions are
// judged against the real neighbourhood of names.
std::unique_ptr<cli::Command> FullTree() {
  auto root = cli::NewCommand("vorlane", "");
  const char* names[] = {"init",   "update",  "skills",   "agents",    "adr",      "req",
                         "roadmap", "status", "validate", "baseline",  "help",     "configure",
                         "version", "log",    "discover", "serve",     "metrics",  "sync",
                         "context", "note",   "ship",     "release",   "barrier",  "branch",
                         "commit",  "push",   "changelog", "doctor",   "audit-surface", "guard",
                         "completion"};
  for (const char* n : names) {
    auto c = cli::NewCommand(n, "");
    c->run = [](cli::Command&, const cli::Args&) { return Status::Ok(); };
    cli::Command& added = root->Add(std::move(c));
    // Matches newRootCmd, which also points help_command at its help entry.
    if (std::string(n) == "help") root->help_command = &added;
  }
  return root;
}

TEST(SuggestCommand, PicksNearestOrPrefixMatch) {
  auto root = FullTree();
  auto candidates = unknownCommandCandidates(*root);
  struct Case {
    const char* word;
    const char* want;  // "" = no suggestion
  } cases[] = {
      {"valdate", "validate"}, {"VALIDATE", "validate"}, {"stat", "status"}, {"b", "branch"},
      {"co", "log"},           {"rel", "req"},           {"aeg", "adr"},     {"hepl", ""},
      {"comp", ""},            {"", ""},
  };
  // Worked cases: "rel" gives "req" at distance 1, beating the prefix match "release" at 4. "aeg"
  // ties "adr" and "log" at 2, and the alphabetically smaller name wins. "b" qualifies only
  // through prefixes, where "branch" at 5 beats "barrier" and "baseline". "" gets nothing, since
  // no name is within 2 and an empty word matches no prefix.
  for (const Case& c : cases) {
    std::string got;
    bool found = suggestCommand(c.word, candidates, &got);
    EXPECT_EQ(found ? got : "", c.want) << "word " << c.word;
  }
}

TEST(SuggestCommand, CandidatesLeaveOutHelpAndCompletion) {
  auto root = FullTree();
  auto candidates = unknownCommandCandidates(*root);
  // Thirty-one registered names, less help and completion.
  EXPECT_EQ(candidates.size(), 29u);
  EXPECT_EQ(candidates.front(), "adr");
  for (const auto& n : candidates) {
    EXPECT_NE(n, "help");
    EXPECT_NE(n, "completion");
  }
}

TEST(Levenshtein, BytesAndCodePoints) {
  EXPECT_EQ(levenshteinDistance("kitten", "sitting"), 3);
  EXPECT_EQ(levenshteinDistance("", "abc"), 3);
  EXPECT_EQ(levenshteinDistance("é", "e"), 2);  // two bytes against one
  EXPECT_EQ(levenshtein("é", "e"), 1);           // one code point
  EXPECT_EQ(levenshtein("compl", "commit"), 3);
}

TEST(ParseUnknownCommandError, ShapeAndWord) {
  std::string w;
  EXPECT_TRUE(parseUnknownCommandError("unknown command \"x y\" for \"vorlane\"", "vorlane", &w));
  EXPECT_EQ(w, "x y");
  EXPECT_TRUE(parseUnknownCommandError(
      "unknown command \"a\" for \"vorlane\"\n\nDid you mean this?", "vorlane", &w));
  EXPECT_EQ(w, "a");
  // The root path must end right at its closing quote, so an error naming a subcommand path is
  // refused.
  EXPECT_FALSE(parseUnknownCommandError("unknown command \"a\" for \"vorlane status\"", "vorlane", &w));
  EXPECT_FALSE(parseUnknownCommandError("unknown flag: --x", "vorlane", &w));
}

TEST(IsCommandUnderGuard, ByPath) {
  auto root = cli::NewCommand("vorlane", "");
  cli::Command& guard = root->Add(cli::NewCommand("guard", ""));
  cli::Command& cred = guard.Add(cli::NewCommand("credential", ""));
  cli::Command& guards = root->Add(cli::NewCommand("guardian", ""));
  EXPECT_TRUE(isCommandUnderGuard(&guard));
  EXPECT_TRUE(isCommandUnderGuard(&cred));
  EXPECT_TRUE(isCommandUnderGuard(&guards));  // a prefix test over the path bytes
  EXPECT_FALSE(isCommandUnderGuard(root.get()));
  EXPECT_FALSE(isCommandUnderGuard(nullptr));
}

TEST(SuggestTopic, CommandsThenKeys) {
  auto root = FullTree();
  struct Case {
    const char* topic;
    const char* want;
  } cases[] = {
      {"adr_dir", "adr_dirs"}, {"req_dirs", "req_dir"}, {"Validate", "validate"},
      {"wip", "ship"},         {"compl", "commit"},     {"stale_wip_days", ""},
  };
  // "compl" resolves to "commit", the distance-3 neighbour checked by the levenshtein case above,
  // while "stale_wip_days" is expected to get no suggestion.
  for (const Case& c : cases) EXPECT_EQ(suggestTopic(c.topic, *root), c.want) << c.topic;
}

TEST(ConfigKeyDocs, TwentyNineRows) {
  auto docs = configKeyDocs();
  ASSERT_EQ(docs.size(), 29u);
  EXPECT_STREQ(docs[0].key, "adr_dirs");
  EXPECT_STREQ(docs[28].key, "rules.traceid_duplicate_roadmap");
  EXPECT_STREQ(docs[19].default_value, "\"warning\"");  // rules.ref_targets_exist as documented
}

}  // namespace
}  // namespace vorlane::commands
