/*
 * Table-driven tests fix the exact output of each step of the git-command matcher: cutting a line
 * into segments, splitting a segment into words, finding here-document delimiters and dropping
 * bodies, removing env and command prefixes, the whole subcommand walk of MatchSubcommand, and the
 * JSON deny record built by denyRecord. A failing row prints its input after the mismatch.
 */
#include "guard/gitbranch_match.h"

#include <gtest/gtest.h>

#include "guard/gitbranch.h"

namespace vorlane::guard {
namespace {

using Words = std::vector<std::string>;

// The line '|&' is cut at its '|', so its '&' opens the next segment. Inside double quotes a
// backslash is removed before '"', '$' or '\' and kept before other letters, while
// backslash-newline, like a quoted newline, becomes a blank. The line ';;' yields three empty
// segments.
TEST(QuoteAwareSplit, SeparatorsQuotesAndRedirections) {
  struct Case {
    std::string line;
    Words want;
  } cases[] = {
      {"a && b || c; d | e\nf", {"a ", " b ", " c", " d ", " e", "f"}},
      {"a & b", {"a ", " b"}},
      {"cmd 2>&1 &>log |& tee", {"cmd 2>&1 &>log ", "& tee"}},
      {"echo 'x && git push'; y", {"echo 'x && git push'", " y"}},
      {"echo \"a;b\\\"c\\$d\\\\e\\qf\"", {"echo \"a;b\"c$d\\e\\qf\""}},
      {"echo \"a\nb\" 'c\nd'", {"echo \"a b\" 'c d'"}},
      {"echo \"a\\\nb\"", {"echo \"a b\""}},
      {";;", {"", "", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteAwareSplit(c.line), c.want) << c.line;
}

// An unclosed quotation mark does not fail: the rest of the segment becomes one word. Quoted and
// bare parts that touch join into a single word.
TEST(ShellTokenize, QuotesAndWhiteSpace) {
  struct Case {
    std::string seg;
    Words want;
  } cases[] = {
      {"  git   push\torigin ", {"git", "push", "origin"}},
      {"git \"\" push", {"git", "", "push"}},
      {"git 'a b'\"c d\"e", {"git", "a bc de"}},
      {"git\xC2\xA0push", {"git", "push"}},  // U+00A0 is white space
      {"echo \"unclosed rest", {"echo", "unclosed rest"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shellTokenize(c.seg), c.want) << c.seg;
}

// For '<<<' the third '<' is taken as the delimiter word, and a bare '<<' gives none.
TEST(Heredocs, DelimitersAndBodies) {
  struct Delim {
    std::string line;
    std::string want;
  } delims[] = {
      {"cat <<EOF", "EOF"},      {"cat <<-'END' x", "END"}, {"cat << \"A\"B", "AB"},
      {"cat <<< word", "<"},     {"cat <<", ""},            {"echo a", ""},
  };
  for (const Delim& d : delims) EXPECT_EQ(parseHeredocDelim(d.line), d.want) << d.line;

  EXPECT_EQ(stripHeredocBodies("cat <<EOF\ngit push\n  EOF  \ngit status"),
            "cat <<EOF\n  EOF  \ngit status");
  // The line that ends a body opens nothing, even when it holds "<<".
  EXPECT_EQ(stripHeredocBodies("cat <<a<<b\nbody\na<<b\ngit push"), "cat <<a<<b\na<<b\ngit push");
  // Without its closing line the command stays whole.
  EXPECT_EQ(stripHeredocBodies("cat <<EOF\ngit push"), "cat <<EOF\ngit push");
}

TEST(StripEnvCommandPrefix, DropsEnvAssignmentsAndCommand) {
  // The env and command prefixes may follow one another, and the path /usr/bin/env is dropped like
  // env.
  EXPECT_EQ(stripEnvCommandPrefix({"env", "A=1", "B=2", "command", "/usr/bin/env", "git", "push"}),
            (Words{"git", "push"}));
  EXPECT_EQ(stripEnvCommandPrefix({"env", "-i", "A=1", "git"}), (Words{"-i", "A=1", "git"}));
  EXPECT_EQ(stripEnvCommandPrefix({"command"}), Words{});
}

// Global options that take a value are skipped together with it. The git word matches without
// regard to case and with a directory or .exe suffix, but not as the start of another name such as
// gitk.
TEST(MatchSubcommand, GitWordAndSubcommandWalk) {
  struct Case {
    std::string command;
    std::string want;
  } cases[] = {
      {"git --git-dir /x --work-tree /y --namespace n push", "push"},
      {"git -C", ""},              // a value option without its value: no subcommand
      {"git -C /x", ""},
      {"git \"\" push", ""},       // an empty word ends the walk
      {"GIT.EXE push", "push"},
      {"C:/tools/git.exe commit", "commit"},
      {"gitk push", ""},
      {"echo git push", ""},
      {"ls |& git push", "push"},
      {"git status & git stash", "stash"},
      {"git checkout -- x", "checkout-path"},
      {"git checkout -b x -- y", "checkout-b"},  // -b wins over the path form
      {"git clean -fn", "clean-force"},          // -n only counts on its own
      {"git clean -n -x", ""},
      {"git branch --contains", ""},
      {"git branch --merged main -v", ""},
      {"git branch --format x name", "branch-create"},
      {"git branch -D x --copy", ""},            // a delete argument allows the whole call
      {"git worktree -b add", ""},
      {"git restore -W --staged f", "restore-path"},
      {"git restore --staged -- f", ""},
      {"git rm --force=yes f", "rm-force"},
      {"git Push", ""},                          // subcommands compare exactly
  };
  for (const Case& c : cases) EXPECT_EQ(MatchSubcommand(c.command), c.want) << c.command;
}

TEST(DenyRecord, EscapesOnlyQuotesBackslashesAndControls) {
  EXPECT_EQ(denyRecord(std::string("a\"b\\c<&>é\n\t\x01\0z", 15)),
            R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny",)"
            R"("permissionDecisionReason":"a\"b\\c<&>é\n\t\u0001\u0000z"}})");
}

}  // namespace
}  // namespace vorlane::guard
