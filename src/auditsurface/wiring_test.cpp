/*
 * Table-driven tests of the wiring readers: each case runs normalizeCommand or extractTuples and
 * compares the result, with the case's command or name attached to any failure.
 */
#include "auditsurface/wiring.h"

#include <gtest/gtest.h>

namespace vorlane::auditsurface {
namespace {

// The cases trace each branch of normalizeCommand: outer quotes and one root prefix removed, a
// lone word checked for an extension, interpreter options skipped, -c giving "", and any other
// first word taken as the candidate.
TEST(NormalizeCommand, FindsTheScriptACommandRuns) {
  struct Case {
    std::string command, want;
  } cases[] = {
      {R"( "$CLAUDE_PROJECT_DIR/scripts/guard.sh" )", "scripts/guard.sh"},
      {"$GEMINI_PROJECT_DIR/hooks/a.py", "hooks/a.py"},
      {"scripts/a.sh", "scripts/a.sh"},
      {"lint", ""},
      {"bash -x scripts/a.sh", "scripts/a.sh"},
      {"python3 tools/check.py --fast", "tools/check.py"},
      {"node $GEMINI_PROJECT_DIR/bin/x.js arg", "bin/x.js"},
      {"$(git rev-parse --show-toplevel)/run.fish --now", "run.fish"},
      {"bash -c 'scripts/a.sh'", ""},
      {"bash -x", ""},
      {"npx tool", ""},
      {"./tool.sh --flag", "./tool.sh"},
      // only one prefix is removed, and only at the start
      {"$CLAUDE_PROJECT_DIR/$GEMINI_PROJECT_DIR/a.sh", "$GEMINI_PROJECT_DIR/a.sh"},
      // interpreters are exact words; quotation marks inside are not read
      {"bash5 a.sh", ""},
      {R"(bash "a.sh")", ""},
      {"a.SH", ""},
      // quotation marks around blanks alone leave no word
      {R"(" ")", ""},
      {"", ""},
  };
  // EXPECT_EQ lets every case run even after one fails.
  for (const Case& c : cases) EXPECT_EQ(normalizeCommand(c.command), c.want) << c.command;
}

// Tuples as "event|matcher|command|script path", one per element.
std::vector<std::string> flat(const std::vector<HookTuple>& tuples) {
  // Digest is left out since extractTuples never sets it.
  std::vector<std::string> out;
  for (const HookTuple& t : tuples)
    out.push_back(t.Event + "|" + t.Matcher + "|" + t.RawCommand + "|" + t.ScriptPath);
  return out;
}

// The wanted lists are in emit order, so each case checks the event byte order and the stable sort
// as well as the fields.
TEST(ExtractTuples, ReadsEachSchema) {
  // In the first case PreToolUse sorts before Stop, the two Bash entries keep file order ahead of
  // Write, and the prompt hook is dropped.
  struct Case {
    // The second case reaches every member through the case-insensitive fallback except command,
    // where the exact name wins.
    const char* name;
    std::string runtime, content;
    // In the bare-commands case the command's first word has no script extension, so the script
    // path is empty, and the null command yields no tuple.
    std::vector<std::string> want;
  } cases[] = {
      {"event map with matcher entries: events in byte order, entries stably by matcher, "
       "inner hooks in file order, only type command",
       "claude",
       R"({"hooks": {
           "Stop": [{"hooks": [{"type": "command", "command": "s.sh"}]}],
           "PreToolUse": [
             {"matcher": "Write", "hooks": [{"type": "command", "command": "w2.sh"},
                                            {"type": "command", "command": "w1.sh"}]},
             {"matcher": "Bash", "hooks": [{"type": "prompt", "command": "p.sh"},
                                           {"type": "command", "command": "b1.sh"}]},
             {"matcher": "Bash", "hooks": [{"type": "command", "command": "b0.sh"}]}
           ]}, "other": 1})",
       {"PreToolUse|Bash|b1.sh|b1.sh", "PreToolUse|Bash|b0.sh|b0.sh",
        "PreToolUse|Write|w2.sh|w2.sh", "PreToolUse|Write|w1.sh|w1.sh", "Stop||s.sh|s.sh"}},
      {"member names without regard to case, the exact name first; null leaves a field empty",
       "amazonq",
       R"({"HOOKS": {"e": [{"Matcher": null, "Hooks": [
           {"TYPE": "command", "Command": "loose.sh", "command": "exact.sh"}]}]}})",
       {"e||exact.sh|exact.sh"}},
      {"null everywhere yields nothing", "codex",
       R"({"hooks": {"e": null, "f": [null, {"hooks": null}, {"hooks": [null]}]}})", {}},
      {"a null document yields nothing", "gemini", "null", {}},
      {"typed entries: bash as the command, by matcher then bash", "copilot",
       R"({"hooks": {"sessionStart": [
           {"type": "command", "bash": "z.sh", "matcher": "m", "timeoutSec": 30},
           {"type": "command", "bash": "a.sh", "matcher": "m", "cwd": "."},
           {"type": "command", "bash": "y.sh", "matcher": ""},
           {"type": "other", "bash": "no.sh"}]}})",
       {"sessionStart||y.sh|y.sh", "sessionStart|m|a.sh|a.sh", "sessionStart|m|z.sh|z.sh"}},
      {"command entries: by command, empty commands left out", "cursor",
       R"({"version": 1, "hooks": {"beforeShellExecution": [
           {"command": "b.sh", "matcher": "x"}, {"command": ""}, {"command": "a.sh"}]}})",
       {"beforeShellExecution||a.sh|a.sh", "beforeShellExecution|x|b.sh|b.sh"}},
      {"bare commands: matcher *", "windsurf",
       R"({"hooks": {"pre_run_command": [{"command": "vorlane guard git-branch"},
                                           {"command": null}]}})",
       {"pre_run_command|*|vorlane guard git-branch|"}},
      {"hook list: by trigger then matcher, only action type command", "kiro",
       R"({"hooks": [
           {"trigger": "b", "matcher": "", "action": {"type": "command", "command": "b.sh"}},
           {"trigger": "a", "matcher": "z", "action": {"type": "command", "command": "az.sh"}},
           {"trigger": "a", "matcher": "y", "action": {"type": "askAgent", "command": "n.sh"}},
           {"trigger": "a", "matcher": "y", "action": {"type": "command", "command": "ay.sh"}},
           {"trigger": "a", "matcher": "y"}]})",
       {"a|y|ay.sh|ay.sh", "a|z|az.sh|az.sh", "b||b.sh|b.sh"}},
  };
  for (const Case& c : cases) {
    Result<std::vector<HookTuple>> got = extractTuples(c.runtime, c.content);
    // ASSERT stops the test at the first case that fails, since *got would then hold no value.
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().message;
    EXPECT_EQ(flat(*got), c.want) << c.name;
  }
}

// Each case fails the whole file; messages follow "json: cannot unmarshal <found> into field
// <name> of type <wanted>", and a top-level mismatch names "value" instead of a field.
TEST(ExtractTuples, FailsTheWholeFile) {
  struct Case {
    // An empty error stands for the decoder's own message, which is only required to be non-empty.
    std::string runtime, content, error;
  } cases[] = {
      {"claude", R"({"hooks": {"e": [{"matcher": 1, "hooks": []}]}})",
       "json: cannot unmarshal number into field matcher of type string"},
      {"claude", R"({"hooks": {"e": {"matcher": "x"}}})",
       "json: cannot unmarshal object into field hooks of type array"},
      {"claude", R"({"hooks": {"e": [{"hooks": [{"type": "command", "command": ["x"]}]}]}})",
       "json: cannot unmarshal array into field command of type string"},
      {"codex", R"({"hooks": {"e": ["x.sh"]}})",
       "json: cannot unmarshal string into field hooks of type object"},
      {"gemini", R"({"hooks": []})", "json: cannot unmarshal array into field hooks of type object"},
      {"copilot", R"({"hooks": {"e": [{"type": "command", "bash": "a.sh", "timeoutSec": 1.5}]}})",
       "json: cannot unmarshal number into field timeoutSec of type int"},
      {"kiro", R"({"hooks": {"a": 1}})", "json: cannot unmarshal object into field hooks of type array"},
      {"kiro", R"({"hooks": [{"action": "run"}]})",
       "json: cannot unmarshal string into field action of type object"},
      {"windsurf", "[]", "json: cannot unmarshal array into value of type object"},
      {"cursor", "{", ""},  // the decoder's own text
      {"nope", "{}", "unknown runtime: nope"},
  };
  // A string element in an event array fails in forEachRecord under the field name hooks; the
  // first hook-list case fails because its hooks is an object, not a list.
  for (const Case& c : cases) {
    Result<std::vector<HookTuple>> got = extractTuples(c.runtime, c.content);
    ASSERT_FALSE(got.ok()) << c.content;
    if (c.error.empty()) {
      EXPECT_FALSE(got.error().message.empty());
    } else {
      EXPECT_EQ(got.error().message, c.error) << c.content;
    }
  }
}

}  // namespace
}  // namespace vorlane::auditsurface
