/*
 * Checks the shared hook-JSON helpers on small inline documents: how a hook file is parsed and
 * written as text, and how matcher-style and flat hook arrays are merged and migrated. Each case
 * pins the exact output or error text. A change to key order, number form, escaping or message
 * wording fails here. The merge cases also check that the user's entries, unknown members and
 * non-object elements survive, and that a failing merge leaves its input as it was.
 */
#include "harness/hookjson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace vorlane::harness {
namespace {

using nlohmann::json;

// Parses through parseHookDocument and turns a failure into a test failure. On failure it returns
// null, so the caller's comparison fails instead of crashing.
json Parse(std::string_view text) {
  Result<json> v = parseHookDocument("f.json", text);
  EXPECT_TRUE(v.ok()) << (v.ok() ? "" : v.error().message);
  return v.ok() ? *v : json();
}

// Keys come out sorted (a, b, y, z) and 1.50 comes out as 1.5. The large integers and 1e+21 come
// back digit for digit. <, >, & and é are written as they are, while U+2028, quotes, backslash and
// tab stay escaped.
TEST(HookJSON, TextKeepsWhatTheUserWrote) {
  const json doc = Parse(
      R"({"b": {"z": [], "y": {}}, "a": [1.50, 30, 1e+21, 9007199254740993, -12, 0.000001, 1e-7,
          18446744073709551615, true, null],
          "s": "2>${null-/dev/null} & <x> \u00e9 \u2028 \"q\" \\ \t"})");
  EXPECT_EQ(marshalJSONNoEscape(doc),
            "{\n"
            "  \"a\": [\n    1.5,\n    30,\n    1e+21,\n    9007199254740993,\n    -12,\n"
            "    0.000001,\n    1e-7,\n    18446744073709551615,\n    true,\n    null\n  ],\n"
            "  \"b\": {\n    \"y\": {},\n    \"z\": []\n  },\n"
            "  \"s\": \"2>${null-/dev/null} & <x> é \\u2028 \\\"q\\\" \\\\ \\t\"\n"
            "}");
}

TEST(HookJSON, OnlyAnObjectIsAHookDocument) {
  // Only zero-length text counts as empty. A lone space or newline below is an error, as are
  // non-object tops, cut-off or trailing text, and any bytes before the object.
  EXPECT_EQ(Parse(""), json::object());
  EXPECT_EQ(Parse("null"), json::object());
  EXPECT_EQ(Parse(" {\"x\": 1} \n"), (json{{"x", 1}}));
  for (const char* bad : {" ", "\n", "[]", "[{\"hooks\": {}}]", "3", "\"text\"", "{\"hooks\": {",
                          "{} {}", "\xEF\xBB\xBF{}"}) {
    Result<json> v = parseHookDocument("/p/f.json", bad);
    ASSERT_FALSE(v.ok()) << bad;
    EXPECT_TRUE(v.error().message.starts_with("parsing /p/f.json: ")) << v.error().message;
  }
  // A well-formed top that is not an object gets a message naming its kind instead of the
  // parser's.
  EXPECT_EQ(parseHookDocument("/p/f.json", "[1]").error().message,
            "parsing /p/f.json: the top level is an array, not an object");
}

TEST(HookJSON, MergeAddsUnderTheFirstEntryOfAMatcher) {
  json event = json::parse(R"([
    "not an entry",
    {"matcher": "Bash", "hooks": [{"type": "command", "command": "mine"}], "extra": 1},
    {"matcher": "Bash", "hooks": []}
  ])");
  // The string element is skipped. The guard is added to the first Bash entry beside the user's
  // command, its extra member is kept, and the second Bash entry is not touched.
  ASSERT_TRUE(mergeClaudeHookArray(event, "Bash", "guard", "hooks.Pre").ok());
  // A rerun adds nothing, because the command already sits in that first entry.
  ASSERT_TRUE(mergeClaudeHookArray(event, "Bash", "guard", "hooks.Pre").ok());
  ASSERT_TRUE(mergeClaudeHookArray(event, "Read", "guard", "hooks.Pre").ok());
  EXPECT_EQ(event, json::parse(R"([
    "not an entry",
    {"matcher": "Bash", "extra": 1,
     "hooks": [{"type": "command", "command": "mine"}, {"type": "command", "command": "guard"}]},
    {"matcher": "Bash", "hooks": []},
    {"matcher": "Read", "hooks": [{"type": "command", "command": "guard"}]}
  ])"));

  // A default-constructed json is null, which the merge treats as an absent event.
  json absent;  // an absent event becomes an array
  ASSERT_TRUE(mergeClaudeHookArray(absent, "Bash", "guard", "hooks.Pre").ok());
  EXPECT_EQ(absent, json::parse(R"([{"matcher": "Bash", "hooks": [{"type": "command",
                                     "command": "guard"}]}])"));

  // What the user wrote is never thrown away to make room.
  json not_array = {{"matcher", "Bash"}};
  Status s = mergeClaudeHookArray(not_array, "Bash", "guard", "hooks.PreToolUse");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "hooks.PreToolUse is an object, not an array");
  // The Read entry is passed over. The Bash entry's string hooks stop the merge, and the message
  // carries the entry's index.
  json entry_hooks = json::parse(R"([{"matcher": "Read"}, {"matcher": "Bash", "hooks": "x"}])");
  const json before = entry_hooks;
  s = mergeClaudeHookArray(entry_hooks, "Bash", "guard", "hooks.PreToolUse");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "hooks.PreToolUse[1].hooks is a string, not an array");
  // A failing merge leaves the array exactly as it was.
  EXPECT_EQ(entry_hooks, before);
}

TEST(HookJSON, GuardEntriesMoveToANewMatcher) {
  const std::vector<std::string> guards = {"G1", "G2"};
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"guards only: the entry moves",
       R"([{"matcher": "Bash", "hooks": [{"command": "G1", "type": "command"}, {"command": "G2"}]}])",
       R"([{"matcher": "Bash|PowerShell", "hooks": [{"command": "G1", "type": "command"}, {"command": "G2"}]}])"},
      {"mixed: the guards leave, the user's command stays",
       R"([{"matcher": "Bash", "x": 1, "hooks": [{"command": "G1"}, {"command": "mine"}, 7]}])",
       R"([{"matcher": "Bash", "x": 1, "hooks": [{"command": "mine"}, 7]}])"},
      {"an element that is no hook object keeps the entry in place",
       R"([{"matcher": "Bash", "hooks": [{"command": "G1"}, "G2"]}])",
       R"([{"matcher": "Bash", "hooks": ["G2"]}])"},
      {"no guard, other matchers, empty hooks: untouched",
       R"([{"matcher": "Bash", "hooks": [{"command": "mine"}]}, {"matcher": "Read", "hooks": [{"command": "G1"}]},
           {"matcher": "Bash", "hooks": []}, {"matcher": "Bash"}])",
       R"([{"matcher": "Bash", "hooks": [{"command": "mine"}]}, {"matcher": "Read", "hooks": [{"command": "G1"}]},
           {"matcher": "Bash", "hooks": []}, {"matcher": "Bash"}])"},
  };
  for (const Case& c : cases) {
    json event = json::parse(c.before);
    // An entry moves only when every hook object runs G1 or G2. A user command or a non-object
    // element keeps it in place with just the guard objects removed. Other matchers and empty or
    // missing hooks are left alone.
    migrateGuardHookMatcher(event, "Bash", "Bash|PowerShell", guards);
    EXPECT_EQ(event, json::parse(c.after)) << c.name;
  }
}

TEST(HookJSON, FlatArrays) {
  json top = json::parse(R"({
    "preToolUse": [{"command": "sig"}, {"command": "mine"}],
    "postToolUse": [{"command": "clean"}],
    "other": "x",
    "hooks": {"a": [{"command": "old", "timeout": 5}, {"command": "old", "matcher": "Read"}, "old"],
              "b": {"command": "x"}}
  })");
  // sig leaves preToolUse and mine stays. postToolUse becomes empty, so its key goes. other holds
  // a string and is left alone.
  removeKnownCommandFromLegacyTopLevelArray(top, "preToolUse", "sig");
  removeKnownCommandFromLegacyTopLevelArray(top, "postToolUse", "clean");
  removeKnownCommandFromLegacyTopLevelArray(top, "other", "x");
  json& hooks = top["hooks"];
  // Both objects with old are rewritten whatever else they hold. The bare string old is not an
  // object and stays.
  migrateCursorSimpleCommand(hooks["a"], "old", "new");
  migrateCursorSimpleCommand(hooks["b"], "x", "y");
  // After the rewrite, new is already in an object of hooks.a, so nothing is appended.
  ASSERT_TRUE(mergeSimpleCommand(hooks, "a", "new", {{"command", "new"}}).ok());
  ASSERT_TRUE(mergeCursorGuardMatcherEntry(hooks["a"], "new", "Read", "hooks.a").ok());
  // Matchers compare case-sensitively: Read already has an entry, read does not, so it is
  // appended.
  ASSERT_TRUE(mergeCursorGuardMatcherEntry(hooks["a"], "new", "read", "hooks.a").ok());
  EXPECT_EQ(top, json::parse(R"({
    "preToolUse": [{"command": "mine"}],
    "other": "x",
    "hooks": {"a": [{"command": "new", "timeout": 5}, {"command": "new", "matcher": "Read"}, "old",
                    {"command": "new", "matcher": "read"}],
              "b": {"command": "x"}}
  })"));
  // The object under hooks.b is kept, and the merge fails with the member path in its message.
  Status s = mergeSimpleCommand(hooks, "b", "g", {{"command", "g"}});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "hooks.b is an object, not an array");
}

}  // namespace
}  // namespace vorlane::harness
