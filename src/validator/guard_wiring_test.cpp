/*
 * Tests the guard wiring helpers on in-memory JSON, then runs the project and home hook checks
 * against files that the GuardTest fixture writes. The fixture supplies the project() and home()
 * directories, the Write, WriteHome and WriteAt file writers, and the overridable hostOS and
 * validatorGetwd that some tests replace. The table tests reuse the same rows for both scopes and
 * clear the files of both scopes before each row. That way, one finding proves both that the
 * project check and the home check read their own file and that each names the command which
 * regenerates it.
 */
#include "validator/guard_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/text.h"
#include "validator/checks.h"
#include "hookspec/forms.h"
#include "validator/guard_test_fixture.h"

namespace vorlane::validator {
namespace {

using nlohmann::json;

// The marker is planted in objects, arrays, member names and differently cased text. Only string
// values that contain the marker with exact case are collected, and member names never are.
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
  std::vector<guardCommandMatch> got = collectCommandsWithMarker(doc, hookspec::kCredentialSubcommandMarker);
  // A multiset keeps the duplicates while ignoring the order of the walk, which the expected
  // result does not fix.
  std::multiset<std::pair<std::string, bool>> bag;
  for (const auto& m : got) bag.insert({m.raw, m.typeIsCommand});
  // The typed object gives two true matches, because both its "command" and its "description" hold
  // the marker. The "prompt" entry, the bare array string, the untyped {"bash":...} object and
  // "inner", whose type sits one level up, all give false.
  EXPECT_EQ(bag, (std::multiset<std::pair<std::string, bool>>{
                     {"vorlane guard credential", true},  // "command"
                     {"vorlane guard credential", true},  // "description", same object
                     {"x vorlane guard credential", false},
                     {"vorlane guard credential", false},  // string inside an array
                     {"vorlane guard credential", false},  // object without a type
                     {"vorlane guard credential", false},  // the type is one level up
                 }));
  // A bare string document is matched as itself. Without an enclosing object, the one git-branch
  // match carries typeIsCommand false.
  EXPECT_TRUE(
      collectCommandsWithMarker(json("vorlane guard git-branch"), hookspec::kCredentialSubcommandMarker)
          .empty());
  EXPECT_EQ(collectCommandsWithMarker(json("vorlane guard git-branch"), hookspec::kGitBranchSubcommandMarker),
            (std::vector<guardCommandMatch>{{"vorlane guard git-branch", false}}));
}

TEST(GuardWiringAnchorage, ClassesAndReasons) {
  struct Row {
    const char* raw;
    hookAnchorage want;
    const char* reason_start;  // for cwd-dependent commands
  };
  // The quoted "~/" row is cwd-dependent while the bare "~/" row is anchored, because the quotes
  // stop expansion. "$HOME" is a different expansion. A "bash " prefix makes even a project-dir
  // path a bare relative one, and a lone quote character is not a pair, so it stays as text.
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
    // The quoted flag from unquoting feeds the classifier, which is what tells the two tilde rows
    // apart.
    auto [unquoted, quoted] = unquoteHookCommand(r.raw);
    EXPECT_EQ(classifyHookAnchorage(unquoted, quoted), r.want);
    if (r.reason_start) {
      // rfind with position 0 returning 0 means the reason begins with the expected text.
      EXPECT_EQ(cwdDependentReason(unquoted).rfind(r.reason_start, 0), 0u);
    }
  }
}

TEST(GuardWiringScriptPath, ResolvedUnderTheRootOrNotAtAll) {
  struct Row {
    const char* raw;
    std::optional<std::string> want;
  };
  // With root "/p", the "./" and "../" segments collapse, so
  // "$GEMINI_PROJECT_DIR/./scripts/../scripts/g.sh" becomes "/p/scripts/g.sh". A git rev-parse
  // prefix resolves only when quoted. A leading "bash " is dropped only before a relative path.
  // The trailing "--flag" stays part of the joined path.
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

// Two "fs_write" entries exist, but only the first is examined. Its empty hooks list gives no
// match, even though the third entry holds the marked command.
TEST(GuardWiringEvents, FirstMatchingEntryOnly) {
  json doc = json::parse(R"({"hooks": {
    "preToolUse": [
      {"matcher": "fs_write", "hooks": []},
      {"matcher": "execute_bash", "hooks": [{"command": "vorlane guard credential || exit 2"}]},
      {"matcher": "fs_write", "hooks": [{"command": "vorlane guard credential || exit 2"}]}],
    "pre_run_command": [{"command": "bash scripts/vorlane-credential-guard.sh"}]}})");
  EXPECT_EQ(extractCredentialGuardCommandsFromEvent(doc, "preToolUse", "execute_bash",
                                                    hookspec::kCredentialSubcommandMarker)
                .size(),
            1u);
  EXPECT_TRUE(extractCredentialGuardCommandsFromEvent(doc, "preToolUse", "fs_write",
                                                      hookspec::kCredentialSubcommandMarker)
                  .empty());
  // An empty matcher scans the whole event value. A missing event and a document that is not an
  // object both give nothing.
  EXPECT_EQ(
      extractCredentialGuardCommandsFromEvent(doc, "pre_run_command", "", hookspec::kCredentialScriptMarker)
          .size(),
      1u);
  EXPECT_TRUE(
      extractCredentialGuardCommandsFromEvent(doc, "pre_write_code", "", hookspec::kCredentialScriptMarker)
          .empty());
  EXPECT_TRUE(extractCredentialGuardCommandsFromEvent(json::array(), "preToolUse", "",
                                                      hookspec::kCredentialScriptMarker)
                  .empty());
}

TEST(GuardWiringWindsurfHome, OnlyTheExactCurrentCommandCounts) {
  const std::string cmd = hookspec::credentialGuardGlobalExpectedCmdWindsurf();
  // The exact command counts as an object's "command", as an array element beside other strings,
  // as a bare string and as a single object.
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json::array({{{"command", cmd}}})));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json::array({"x", cmd})));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json(cmd)));
  EXPECT_TRUE(credentialGuardGlobalExactMatchInEvent(json{{"command", cmd}}));
  // A trailing space, the two-shell expected line, a nested array two levels deep and null are all
  // rejected.
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json(cmd + " ")));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(
      json(hookspec::guardExpectedLine("credential", hookspec::kShellFormTwoShell))));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json::array({json::array({cmd})})));
  EXPECT_FALSE(credentialGuardGlobalExactMatchInEvent(json(nullptr)));
}

TEST(GuardWiringClaudeMatcher, BashWithoutPowerShell) {
  auto warn = [](const char* matcher) {
    return std::string(".claude/settings.json: Claude Code guard hook has matcher \"") + matcher +
           "\" — PowerShell is not covered; the hook will not fire on Windows (run `vorlane "
           "update` to migrate to \"Bash|PowerShell\")";
  };
  // In PreToolUse, the Read entry, the "Bash|PowerShell" entry, the "echo hi" entry and the
  // plain-string hook give nothing. "Bash(git *)" is warned first, so the later "Bash" credential
  // entry adds no second PreToolUse warning. The "Bash" warning comes from PostToolUse, and Stop
  // is not examined.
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
  // A document that is not an object gives no warnings.
  EXPECT_TRUE(validateClaudeGuardHookMatcherWarningsInFile(json::array(), "x").empty());
}

// On Windows the execute bits mean nothing, so a script without them passes.
TEST_F(GuardTest, ExecuteBitsAreNotExaminedOnWindows) {
  // Mode 0644 leaves the project script without execute bits.
  Write("scripts/vorlane-credential-guard.sh", "x", 0644);
  Write(".claude/settings.json",
        R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command",)"
        R"("command":"$CLAUDE_PROJECT_DIR/scripts/vorlane-credential-guard.sh"}]}]}})");
  WriteHome(".vorlane/scripts/vorlane-credential-guard.sh", "x", 0644);
  // The Codex home file is one top-level typed object. It is found because the collector walks any
  // shape.
  WriteHome(".codex/hooks.json", "{\"type\":\"command\",\"command\":\"" + home() +
                                     "/.vorlane/scripts/vorlane-credential-guard.sh\"}");
  auto project = [] {
    return validateGuardHookResolvable("credential_guard_hook_resolvable", hookspec::kCredentialScriptMarker,
                                       hookspec::kCredentialSubcommandMarker, "credential")
        .value();
  };
  auto global = [] {
    return validateGuardGlobalHookResolvable("credential_guard_hook_resolvable",
                                             hookspec::kCredentialScriptMarker, hookspec::kCredentialSubcommandMarker,
                                             "credential --global")
        .value();
  };
  // Before hostOS changes, each scope reports exactly one finding: the not-executable one.
  ASSERT_EQ(project().size(), 1u);
  EXPECT_NE(project()[0].find("but the script is not executable"), std::string::npos);
  ASSERT_EQ(global().size(), 1u);
  EXPECT_NE(global()[0].find("but the script is not executable"), std::string::npos);
  // With hostOS set to "windows", the same files produce no findings in either scope.
  hostOS = "windows";
  EXPECT_EQ(project(), Findings{});
  EXPECT_EQ(global(), Findings{});
}

// The project's and the home directory's hook files are checked alike; each
// finding names its own file and the command that regenerates it.
TEST_F(GuardTest, ProjectAndHomeFindingsNameTheirScope) {
  enum Check { kResolvable, kShLegacy, kD2, kD11 };
  struct Row {
    const char* name;
    const char* settings;  // nullptr: a folder in place of the file
    mode_t script_mode;    // 0: no script
    Check check;
    const char* want;
  };
  // The current, D2 and D11 lines for "credential" in the two-shell form feed both the settings
  // files and the expected texts through fill.
  const std::string d2 = hookspec::guardD2LegacyLine("credential", hookspec::kShellFormTwoShell);
  const std::string d11 = hookspec::guardD11LegacyLine("credential", hookspec::kShellFormTwoShell);
  const std::string current = hookspec::guardExpectedLine("credential", hookspec::kShellFormTwoShell);
  const auto typed = [](const std::string& command) {
    return R"({"hooks":[{"type":"command","command":")" + command + R"("}]})";
  };
  // "{cmd}" stays a placeholder here and is replaced per scope, so one row serves both the project
  // path and the absolute home path.
  const std::string typed_script = typed("{cmd}"), typed_d2 = typed(d2), typed_d11 = typed(d11);
  const std::string wrong_form = typed("vorlane guard credential");
  const std::string untyped_script = R"({"hooks":[{"type":"prompt","command":"{cmd}"}]})";
  // Each row yields exactly one finding, whose text is compared in full after substitution.
  const Row rows[] = {
      {"unreadable", nullptr, 0, kResolvable,
       "{where} could not be read — vorlane cannot tell whether vorlane-credential-guard.sh is "
       "wired here, and Claude Code cannot load any hook from a file it cannot read; fix the "
       "file, or run `{update}` to regenerate it"},
      {"not JSON", "{", 0, kResolvable,
       "{where} is not valid JSON — vorlane cannot tell whether vorlane-credential-guard.sh is "
       "wired here, and Claude Code cannot load any hook from a file it cannot parse; fix the "
       "file, or run `{update}` to regenerate it"},
      {"not UTF-8", "\xff", 0, kResolvable,
       "{where} is not valid UTF-8 — vorlane cannot tell whether vorlane-credential-guard.sh is "
       "wired here, and Claude Code cannot load any hook from a file it cannot decode; fix the "
       "file's encoding, or run `{update}` to regenerate it"},
      {"script entry without the type", untyped_script.c_str(), 0755, kResolvable,
       "{where} references vorlane-credential-guard.sh resolved to \"{script}\", but the hook "
       "entry is missing \"type\":\"command\" (or has an invalid type) — Claude Code will "
       "silently never execute it; run `{update}` to regenerate it"},
      {"missing script", typed_script.c_str(), 0, kResolvable,
       "{where} references vorlane-credential-guard.sh resolved to \"{script}\", but the script "
       "does not exist — run `{update}` to regenerate it"},
      {"script without execute bits", typed_script.c_str(), 0644, kResolvable,
       "{where} references vorlane-credential-guard.sh resolved to \"{script}\", but the script "
       "is not executable — run `{update}` to regenerate it"},
      {"subcommand entry without the type",
       R"({"hooks":[{"command":"vorlane guard credential"}]})", 0, kResolvable,
       "{where} references \"vorlane guard credential\", but the hook entry is missing "
       "\"type\":\"command\" (or has an invalid type) — Claude Code will silently never execute "
       "it; run `{update}` to regenerate it"},
      {"subcommand in no accepted form", wrong_form.c_str(), 0, kResolvable,
       "{where} has \"vorlane guard credential\" but the expected form for this CLI is "
       "\"{current}\" — run `{update}` to regenerate"},
      {"shell script", typed_script.c_str(), 0755, kShLegacy,
       "{where} references vorlane-credential-guard.sh — this script does not execute on "
       "Windows outside Git Bash; run `{update}` to migrate to the `vorlane guard` subcommand "
       "form"},
      {"older inline form", typed_d2.c_str(), 0, kD2,
       "{where} has \"{d2}\" — linha antiga, falha aberta sem o vorlane no PATH; rode `{update}` "
       "para migrar para a forma D11 fail-closed"},
      {"older fail-closed form", typed_d11.c_str(), 0, kD11,
       "{where} has \"{d11}\" — forma D11 pré-ML-6C, passa saídas ≠{0,2} íntegras no "
       "PowerShell; rode `{update}` para migrar para a forma D11 revista"},
  };
  struct Scope {
    bool home;
    std::string dir, where, update, cmd, script_rel;
  };
  // The project scope expects the $CLAUDE_PROJECT_DIR path and "vorlane update". The home scope
  // expects an absolute path under home() and "vorlane update harness".
  const Scope scopes[] = {
      {false, project(), ".claude/settings.json (Claude Code)", "vorlane update",
       "$CLAUDE_PROJECT_DIR/scripts/vorlane-credential-guard.sh",
       "scripts/vorlane-credential-guard.sh"},
      {true, home(), "~/.claude/settings.json (Claude Code, global scope)",
       "vorlane update harness", home() + "/.vorlane/scripts/vorlane-credential-guard.sh",
       ".vorlane/scripts/vorlane-credential-guard.sh"},
  };
  const std::string_view marker = hookspec::kCredentialScriptMarker, sub = hookspec::kCredentialSubcommandMarker;
  // Each case picks the home or the project entry point. The project D2 and D11 checks take no
  // script marker.
  auto run = [&](Check check, bool home) -> Result<Findings> {
    const std::string_view rule = "credential_guard_hook_resolvable";
    switch (check) {
      case kResolvable:
        return home ? validateGuardGlobalHookResolvable(rule, marker, sub, "credential")
                    : validateGuardHookResolvable(rule, marker, sub, "credential");
      case kShLegacy:
        return home ? validateGuardGlobalHookShLegacyWarnings(marker)
                    : validateGuardHookShLegacyWarnings(marker);
      case kD2:
        return home ? validateGuardGlobalHookD2InlineWarnings(marker, sub, "credential")
                    : validateGuardHookD2InlineWarnings(sub, "credential");
      case kD11:
        return home ? validateGuardGlobalHookD11LegacyWarnings(marker, sub, "credential")
                    : validateGuardHookD11LegacyWarnings(sub, "credential");
    }
    // Keeps a return on every path of the lambda after the switch.
    return Findings{};
  };
  for (const Scope& scope : scopes) {
    for (const Row& row : rows) {
      SCOPED_TRACE(scope.where + ": " + row.name);
      const std::string script = scope.dir + "/" + scope.script_rel;
      // Replaces every placeholder in turn, both in the settings text and in the expected finding.
      auto fill = [&](std::string t) {
        using Sub = std::pair<std::string, std::string>;
        for (const auto& [key, value] :
             {Sub{"{where}", scope.where}, Sub{"{update}", scope.update}, Sub{"{cmd}", scope.cmd},
              Sub{"{script}", script}, Sub{"{current}", current}, Sub{"{d2}", d2},
              Sub{"{d11}", d11}})
          t = text::ReplaceAll(t, key, value);
        return t;
      };
      // The files of both scopes are removed before each row, so a file left by the other scope or
      // an earlier row cannot add or hide a finding.
      std::filesystem::remove_all(project() + "/.claude");
      std::filesystem::remove_all(home() + "/.claude");
      std::filesystem::remove_all(project() + "/scripts");
      std::filesystem::remove_all(home() + "/.vorlane");
      // A directory at the settings path makes the file unreadable, which gives the "could not be
      // read" finding.
      if (row.settings == nullptr)
        std::filesystem::create_directories(scope.dir + "/.claude/settings.json");
      else
        WriteAt(scope.dir, ".claude/settings.json", fill(row.settings));
      // Mode 0 writes no script, which gives the "does not exist" finding.
      if (row.script_mode != 0) WriteAt(scope.dir, scope.script_rel, "x", row.script_mode);

      Result<Findings> got = run(row.check, scope.home);
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(*got, Findings{fill(row.want)});
    }
  }
}

TEST_F(GuardTest, NoWorkingDirectoryEndsTheRun) {
  // A failing working-directory lookup turns each project-level check into an error rather than an
  // empty result, unlike the home checks, which return nothing when the home directory is missing.
  validatorGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  EXPECT_FALSE(validateCredentialGuardHookResolvable().ok());
  EXPECT_FALSE(validateGuardHookShLegacyWarnings(hookspec::kCredentialScriptMarker).ok());
  EXPECT_FALSE(validateClaudeGuardHookMatcherWarnings().ok());
  EXPECT_FALSE(validateGuardHookD2InlineWarnings(hookspec::kCredentialSubcommandMarker, "credential").ok());
  EXPECT_FALSE(validateThirdPartyArtifactHasProvenance().ok());
}

}  // namespace
}  // namespace vorlane::validator
