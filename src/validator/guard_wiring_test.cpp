#include "validator/guard_wiring.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "validator/checks.h"
#include "validator/guard_forms.h"
#include "validator/guard_test_fixture.h"

namespace vorlane::validator {
namespace {

using nlohmann::json;

TEST(GuardWiringCollect, WalksAnyShapeAndFlagsTypedObjects) {
  json doc = json::parse(R"({
    "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [
      {"type": "command", "command": "vorlane guard credential", "description": "vorlane guard credential"},
      {"type": "prompt", "command": "x vorlane guard credential"}]}]},
    "list": ["vorlane guard credential", 3, null, true, {"bash": "vorlane guard credential"}],
    "vorlane guard credential": "member names do not count",
    "nested": {"type": "command", "inner": {"command": "vorlane guard credential"}},
    "Vorlane Guard Credential": "VORLANE GUARD CREDENTIAL"
  })");
  std::vector<guardCommandMatch> got = collectCommandsWithMarker(doc, kCredentialSubcommandMarker);
  std::multiset<std::pair<std::string, bool>> bag;
  for (const auto& m : got) bag.insert({m.raw, m.typeIsCommand});
  EXPECT_EQ(bag, (std::multiset<std::pair<std::string, bool>>{
                     {"vorlane guard credential", true},  // "command"
                     {"vorlane guard credential", true},  // "description", same object
                     {"x vorlane guard credential", false},
                     {"vorlane guard credential", false},  // string inside an array
                     {"vorlane guard credential", false},  // object without a type
                     {"vorlane guard credential", false},  // the type is one level up
                 }));
  EXPECT_TRUE(
      collectCommandsWithMarker(json("vorlane guard git-branch"), kCredentialSubcommandMarker)
          .empty());
  EXPECT_EQ(collectCommandsWithMarker(json("vorlane guard git-branch"), kGitBranchSubcommandMarker),
            (std::vector<guardCommandMatch>{{"vorlane guard git-branch", false}}));
}

TEST(GuardWiringAnchorage, ClassesAndReasons) {
  struct Row {
    const char* raw;
    hookAnchorage want;
    const char* reason_start;  // for cwd-dependent commands
  };
  const std::vector<Row> rows = {
      {"$CLAUDE_PROJECT_DIR/scripts/vorlane-credential-guard.sh", hookPathAnchored, nullptr},
      {"\"$GEMINI_PROJECT_DIR/scripts/vorlane-credential-guard.sh\"", hookPathAnchored, nullptr},
      {"\"$(git rev-parse --show-toplevel)/scripts/x.sh\"", hookPathAnchored, nullptr},
      {"/abs/scripts/x.sh", hookPathAnchored, nullptr},
      {"C:\\scripts\\x.sh", hookPathAnchored, nullptr},
      {"\\\\server\\share\\x.sh", hookPathAnchored, nullptr},
      {"~/scripts/x.sh", hookPathAnchored, nullptr},
      {"\"~/scripts/x.sh\"", hookPathCwdDependent, "with a quoted tilde path"},
      {"~bob/scripts/x.sh", hookPathCwdDependent, "with a named-user tilde path"},
      {"$PWD/scripts/x.sh", hookPathCwdDependent, "with a $PWD path"},
      {"${PWD}/scripts/x.sh", hookPathCwdDependent, "with a $PWD path"},
      {"./scripts/x.sh", hookPathCwdDependent, "with a bare relative path"},
      {"../scripts/x.sh", hookPathCwdDependent, "with a bare relative path"},
      {"scripts/x.sh", hookPathCwdDependent, "with a bare relative path"},
      {"bash $CLAUDE_PROJECT_DIR/scripts/x.sh", hookPathCwdDependent, "with a bare relative path"},
      {"$HOME/scripts/x.sh", hookPathOtherExpansion, nullptr},
      {"\"", hookPathCwdDependent, "with a bare relative path"},  // one quote is not a pair
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.raw);
    auto [unquoted, quoted] = unquoteHookCommand(r.raw);
    EXPECT_EQ(classifyHookAnchorage(unquoted, quoted), r.want);
    if (r.reason_start) {
      EXPECT_EQ(cwdDependentReason(unquoted).rfind(r.reason_start, 0), 0u);
    }
  }
}

TEST(GuardWiringScriptPath, ResolvedUnderTheRootOrNotAtAll) {
  struct Row {
    const char* raw;
    std::optional<std::string> want;
  };
  const std::vector<Row> rows = {
      {"$CLAUDE_PROJECT_DIR/scripts/g.sh", "/p/scripts/g.sh"},
      {"$GEMINI_PROJECT_DIR/./scripts/../scripts/g.sh", "/p/scripts/g.sh"},
      {"\"$(git rev-parse --show-toplevel)/scripts/g.sh\"", "/p/scripts/g.sh"},
      {"$(git rev-parse --show-toplevel)/scripts/g.sh", std::nullopt},  // not quoted
      {"bash scripts/g.sh", "/p/scripts/g.sh"},
      {"./scripts/g.sh", "/p/scripts/g.sh"},
      {"scripts/g.sh --flag", "/p/scripts/g.sh --flag"},  // the whole text is the path
      {"bash $CLAUDE_PROJECT_DIR/scripts/g.sh", std::nullopt},
      {"\"scripts/g.sh\"", std::nullopt},
      {"/abs/g.sh", std::nullopt},
      {"~/g.sh", std::nullopt},
      {"$HOME/g.sh", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(resolveCredentialGuardHookPath(r.raw, "/p"), r.want);
  }
}

TEST(GuardWiringEvents, FirstMatchingEntryOnly) {
  json doc = json::parse(R"({"hooks": {
    "preToolUse": [
      {"matcher": "fs_write", "hooks": []},
      {"matcher": "execute_bash", "hooks": [{"command": "vorlane guard credential || exit 2"}]},
      {"matcher": "fs_write", "hooks": [{"command": "vorlane guard credential || exit 2"}]}],
    "pre_run_command": [{"command": "bash scripts/vorlane-credential-guard.sh"}]}})");
  EXPECT_EQ(extractCredentialGuardCommandsFromEvent(doc, "preToolUse", "execute_bash",
                                                    kCredentialSubcommandMarker)
                .size(),
            1u);
  EXPECT_TRUE(extractCredentialGuardCommandsFromEvent(doc, "preToolUse", "fs_write",
                                                      kCredentialSubcommandMarker)
                  .empty());
  EXPECT_EQ(
      extractCredentialGuardCommandsFromEvent(doc, "pre_run_command", "", kCredentialScriptMarker)
          .size(),
      1u);
  EXPECT_TRUE(
      extractCredentialGuardCommandsFromEvent(doc, "pre_write_code", "", kCredentialScriptMarker)
          .empty());
  EXPECT_TRUE(extractCredentialGuardCommandsFromEvent(json::array(), "preToolUse", "",
                                                      kCredentialScriptMarker)
                  .empty());
}

TEST(GuardWiringWindsurfHome, OnlyTheExactCurrentCommandCounts) {
  const std::string cmd = credentialGuardGlobalExpectedCmdWindsurf();
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json::array({{{"command", cmd}}})));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json::array({"x", cmd})));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json(cmd)));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json{{"command", cmd}}));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json(cmd + " ")));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(
      json(guardExpectedLine("credential", kShellFormTwoShell))));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json::array({json::array({cmd})})));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json(nullptr)));
}

TEST(GuardWiringClaudeMatcher, BashWithoutPowerShell) {
  auto warn = [](const char* matcher) {
    return std::string(".claude/settings.json: Claude Code guard hook has matcher \"") + matcher +
           "\" — PowerShell is not covered; the hook will not fire on Windows (run `vorlane "
           "update` to migrate to \"Bash|PowerShell\")";
  };
  json doc = json::parse(R"J({"hooks": {
    "PreToolUse": [
      {"matcher": "Read", "hooks": [{"command": "vorlane guard git-branch"}]},
      {"matcher": "Bash|PowerShell", "hooks": [{"command": "vorlane guard credential"}]},
      {"matcher": "Bash", "hooks": [{"command": "echo hi"}]},
      {"matcher": "Bash", "hooks": ["vorlane guard credential"]},
      {"matcher": "Bash(git *)", "hooks": [{"command": "vorlane guard git-branch"}]},
      {"matcher": "Bash", "hooks": [{"command": "vorlane guard credential"}]}],
    "PostToolUse": [{"matcher": "Bash", "hooks": [{"command": "vorlane guard credential"}]}],
    "Stop": [{"matcher": "Bash", "hooks": [{"command": "vorlane guard credential"}]}]}})J");
  EXPECT_EQ(validateClaudeGuardHookMatcherWarningsInFile(doc, ".claude/settings.json"),
            (Findings{warn("Bash(git *)"), warn("Bash")}));
  EXPECT_TRUE(validateClaudeGuardHookMatcherWarningsInFile(json::array(), "x").empty());
}

// On Windows the execute bits mean nothing, so a script without them passes.
TEST_F(GuardTest, ExecuteBitsAreNotExaminedOnWindows) {
  Write("scripts/vorlane-credential-guard.sh", "x", 0644);
  Write(".claude/settings.json",
        R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command",)"
        R"("command":"$CLAUDE_PROJECT_DIR/scripts/vorlane-credential-guard.sh"}]}]}})");
  WriteHome(".vorlane/scripts/vorlane-credential-guard.sh", "x", 0644);
  WriteHome(".codex/hooks.json", "{\"type\":\"command\",\"command\":\"" + home() +
                                     "/.vorlane/scripts/vorlane-credential-guard.sh\"}");
  auto project = [] {
    return validateGuardHookResolvable("credential_guard_hook_resolvable", kCredentialScriptMarker,
                                       kCredentialSubcommandMarker, "credential")
        .value();
  };
  auto global = [] {
    return validateGuardGlobalHookResolvable("credential_guard_hook_resolvable",
                                             kCredentialScriptMarker, kCredentialSubcommandMarker,
                                             "credential --global")
        .value();
  };
  ASSERT_EQ(project().size(), 1u);
  EXPECT_NE(project()[0].find("but the script is not executable"), std::string::npos);
  ASSERT_EQ(global().size(), 1u);
  EXPECT_NE(global()[0].find("but the script is not executable"), std::string::npos);
  hostOS = "windows";
  EXPECT_EQ(project(), Findings{});
  EXPECT_EQ(global(), Findings{});
}

TEST_F(GuardTest, NoWorkingDirectoryEndsTheRun) {
  validatorGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  EXPECT_FALSE(validateCredentialGuardHookResolvable().ok());
  EXPECT_FALSE(validateGuardHookShLegacyWarnings(kCredentialScriptMarker).ok());
  EXPECT_FALSE(validateClaudeGuardHookMatcherWarnings().ok());
  EXPECT_FALSE(validateGuardHookD2InlineWarnings(kCredentialSubcommandMarker, "credential").ok());
  EXPECT_FALSE(validateThirdPartyArtifactHasProvenance().ok());
}

}  // namespace
}  // namespace vorlane::validator
