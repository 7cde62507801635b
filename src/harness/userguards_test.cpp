/*
 * Tests the user-level guard checks against a temporary home directory. A table of raw and
 * expected texts exercises normalizeGuardPath. One table writes each harness's settings file with
 * chosen content and checks whether the matching installed-check sees the guard. A last test makes
 * the home lookup fail or return an empty path. The fixture points HOME at a fresh temporary
 * directory per test, and the table test wipes it between rows.
 */
#include "harness/userguards.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "base/runenv.h"
#include "base/testutil.h"
#include "hookspec/forms.h"

namespace vorlane::harness {
namespace {

using nlohmann::json;
using testutil::TempDir;

// Rows cover collapsed slash runs, the single trailing-slash drop, backslash rewriting only after
// a letter-colon-slash prefix, and commands with a leading program word left alone. One row covers
// a lone invalid byte becoming the three bytes of U+FFFD.
TEST(UserGuards, CommandPathsAreComparedNormalised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"/", "/"},
      {"//", "/"},
      {"/h//me/.vorlane//scripts/x.sh/", "/h/me/.vorlane/scripts/x.sh"},
      {"C:\\Users\\me\\.vorlane\\scripts\\x.sh", "C:/Users/me/.vorlane/scripts/x.sh"},
      {"c:/Users//me\\x", "c:/Users/me/x"},
      {"C:\\", "C:"},
      {"C:", "C:"},
      {"1:\\a", "1:\\a"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"bash /h/x.sh", "bash /h/x.sh"},
      {"a\xff//b", "a\xEF\xBF\xBD/b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizeGuardPath(in), want) << in;
  EXPECT_TRUE(samePathCommand("/h/me//x/", "/h/me/x"));
  // No tilde expansion: ~/x stays distinct from a spelled-out home path.
  EXPECT_FALSE(samePathCommand("~/x", "/h/me/x"));
}

// t_ is declared before home_, so the temporary directory exists when home_ is built from its
// path. Members are destroyed in reverse order, so home_ goes before t_.
class UserLevel : public ::testing::Test {
 protected:
  std::string Home() const { return t_.dir; }
  void Write(const std::string& rel, const json& doc) { t_.Write(rel, doc.dump()); }
  TempDir t_;
  testutil::ScopedEnv home_{"HOME", t_.dir.c_str()};
};

// Builds {hooks: {event: [{matcher, hooks: [hook]}]}}, the layout hookArrayHasCommand scans. With
// typed false the hook lacks `type`, which the matcher-file checks reject.
json MatcherFile(const char* event, const char* matcher, const std::string& command,
                 bool typed = true) {
  json hook = {{"command", command}};
  if (typed) hook["type"] = "command";
  return {{"hooks", {{event, {{{"matcher", matcher}, {"hooks", {hook}}}}}}}};
}

TEST_F(UserLevel, WhichFilesCountAsTheGuard) {
  const std::string cred_global =
      hookspec::guardExpectedLine("credential --global", hookspec::kShellFormTwoShell);
  const std::string cred_project =
      hookspec::guardExpectedLine("credential", hookspec::kShellFormTwoShell);
  const std::string git = hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell);
  const std::string cred_script = Home() + "/.vorlane/scripts/vorlane-credential-guard.sh";
  const std::string git_script = Home() + "/.vorlane/scripts/vorlane-git-branch-guard.sh";
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    std::function<bool()> test;
    bool installed;
  };
  // The script path under Bash|PowerShell is false because only the non-script commands count
  // under the two-shell matcher. The older inline git-branch command is true because it is an
  // accepted form under that matcher. The .codex row is false because that check has no second
  // matcher.
  const std::vector<Case> cases = {
      {"claude, current global command under the two-shell matcher", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash|PowerShell", cred_global).dump(),
       globalCredentialGuardInstalledClaude, true},
      {"claude, script path under the two-shell matcher", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash|PowerShell", cred_script).dump(),
       globalCredentialGuardInstalledClaude, false},
      {"claude, script path with doubled slashes under Bash", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash", Home() + "//.vorlane/scripts//vorlane-credential-guard.sh/")
           .dump(),
       globalCredentialGuardInstalledClaude, true},
      {"claude, script through ~ or bash", ".claude/settings.json",
       json{{"hooks",
             {{"PreToolUse",
               {{{"matcher", "Bash"},
                 {"hooks",
                  {{{"type", "command"}, {"command", "~/.vorlane/scripts/vorlane-credential-guard.sh"}},
                   {{"type", "command"}, {"command", "bash " + cred_script}}}}}}}}}}
           .dump(),
       globalCredentialGuardInstalledClaude, false},
      {"claude, without type command", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash", cred_global, false).dump(),
       globalCredentialGuardInstalledClaude, false},
      {"claude, the project credential command", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash", cred_project).dump(),
       globalCredentialGuardInstalledClaude, false},
      {"claude, git-branch older inline form", ".claude/settings.json",
       MatcherFile("PreToolUse", "Bash|PowerShell", "vorlane guard git-branch; exit $LASTEXITCODE")
           .dump(),
       globalGitBranchGuardInstalledClaude, true},
      {"claude, malformed file", ".claude/settings.json", "{", globalGitBranchGuardInstalledClaude,
       false},
      {"codex, only under Bash", ".codex/hooks.json",
       MatcherFile("PreToolUse", "Bash|PowerShell", git).dump(), globalGitBranchGuardInstalledCodex,
       false},
      {"codex, git-branch script", ".codex/hooks.json",
       MatcherFile("PreToolUse", "Bash", git_script).dump(), globalGitBranchGuardInstalledCodex,
       true},
      {"gemini, shell tool", ".gemini/settings.json",
       MatcherFile("BeforeTool", "run_shell_command", cred_global).dump(),
       globalCredentialGuardInstalledGemini, true},
      {"cursor, untyped object", ".cursor/hooks.json",
       json{{"hooks", {{"beforeShellExecution", {{{"command", git}}}}}}}.dump(),
       globalGitBranchGuardInstalledCursor, true},
      {"copilot, command instead of bash", ".copilot/settings.json",
       json{{"hooks", {{"preToolUse", {{{"type", "command"}, {"command", cred_global}}}}}}}.dump(),
       globalCredentialGuardInstalledCopilot, false},
      {"copilot, bash with type command", ".copilot/settings.json",
       json{{"hooks", {{"preToolUse", {{{"type", "command"}, {"bash", cred_global}}}}}}}.dump(),
       globalCredentialGuardInstalledCopilot, true},
      {"windsurf, one event only", ".codeium/windsurf/hooks.json",
       json{{"hooks", {{"pre_run_command", {{{"command", cred_global}}}}}}}.dump(),
       globalCredentialGuardInstalledWindsurf, false},
      {"windsurf, both events", ".codeium/windsurf/hooks.json",
       json{{"hooks",
             {{"pre_run_command", {{{"command", cred_global}}}},
              {"pre_write_code", {{{"command", cred_global}, {"show_output", true}}}}}}}
           .dump(),
       globalCredentialGuardInstalledWindsurf, true},
      {"kiro, empty file", ".kiro/hooks/vorlane-credential-guard.json", "",
       globalCredentialGuardInstalledKiro, false},
      {"kiro, any content", ".kiro/hooks/vorlane-credential-guard.json", "x",
       globalCredentialGuardInstalledKiro, true},
  };
  // Each row starts from an empty home so files from earlier rows cannot satisfy it. Running the
  // check before writing shows the file alone makes it true, which relies on each check reading
  // the file afresh.
  for (const Case& c : cases) {
    std::filesystem::remove_all(t_.dir);
    std::filesystem::create_directories(t_.dir);
    EXPECT_FALSE(c.test()) << c.name << " (no file)";
    t_.Write(c.file, c.content);
    EXPECT_EQ(c.test(), c.installed) << c.name;
  }
}

// The file is confirmed to count first, so the later false results come only from the home lookup:
// first an error, then an empty path, both treated as no home.
TEST_F(UserLevel, NoHomeNoGuard) {
  Write(".claude/settings.json",
        MatcherFile("PreToolUse", "Bash",
                    hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell)));
  ASSERT_TRUE(globalGitBranchGuardInstalledClaude());
  // runenv::homeDir is an assignable global; the original is saved here and put back at the end so
  // later tests see the real lookup.
  auto saved = runenv::homeDir;
  runenv::homeDir = [] { return Result<std::string>(MakeError("no home")); };
  EXPECT_FALSE(globalGitBranchGuardInstalledClaude());
  // Without a home the script path is absent too, which is why the matcher checks return before
  // reading any file.
  EXPECT_FALSE(globalCredentialGuardScriptPath().has_value());
  runenv::homeDir = [] { return Result<std::string>(std::string()); };
  EXPECT_FALSE(globalGitBranchGuardInstalledClaude());
  runenv::homeDir = saved;
}

}  // namespace
}  // namespace vorlane::harness
