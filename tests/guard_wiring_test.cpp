// The guard wiring rules end to end through `vorlane validate --json`: the
// project and home hook files, the guard scripts, the credential mode
// committed at HEAD, launchers in the project root and third-party
// provenance. A stand-in `vorlane` first on PATH answers `guard --help` and
// records each call. Only the findings of these rules are compared.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "harness.h"
#include "integrations/sha256.h"
#include "rules_findings.h"
#include "hookspec/forms.h"
#include "hookspec/scripts.h"

namespace vorlane::testing {
namespace {

// Built once on first call and returned by reference. The set holds the seven rule names that
// Findings passes to RuleFindings, so findings from any other rule that fires on the scratch
// project are dropped before comparison.
const std::set<std::string>& GuardRules() {
  static const std::set<std::string> rules = {
      "credential_guard_hook_resolvable",  "git_branch_guard_hook_resolvable",
      "credential_guard_script_integrity", "git_branch_guard_script_integrity",
      "credential_guard_mode_downgrade",   "vorlane_binary_in_project_root",
      "thirdparty_artifact_has_provenance"};
  return rules;
}

// Creates any missing parent directories, writes the bytes in binary mode so that "\r\n" content
// reaches disk unchanged, and then sets the exact mode. The ASSERT_EQ returns only from this
// helper, so the calling test keeps running after a chmod failure is recorded.
void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // chmod runs on the finished file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  // The mode is set explicitly rather than left to the umask, because tests depend on the exact
  // difference between 0644, 0755 and 0600.
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Rule names used as the prefix in expected messages, in the form "V <rule>: " or "W <rule>: ".
const char kCred[] = "credential_guard_hook_resolvable";
const char kGit[] = "git_branch_guard_hook_resolvable";
// The credential guard line hookspec expects for the two-shell form. Tests wire it as a project
// command that should pass. HomeHookFiles wires it as a home command to get the form-mismatch
// finding.
const std::string kCredCurrent =
    hookspec::guardExpectedLine("credential", hookspec::kShellFormTwoShell);
// The message validate gives when a guard subcommand entry is wired but no usable vorlane is found
// on PATH. Tests prefix it with "V <rule>: ".
const std::string kM1 =
    "vorlane binary not found in PATH — the hook will fail open; install vorlane (make install / "
    "pip install -g vorlane / npm install -g vorlane) or ensure it is on PATH";

/// A Claude Code settings file with one PreToolUse entry whose hook object
/// runs `command` (with "type":"command" when `typed`).
std::string ClaudeSettings(const std::string& command, bool typed = true,
                           const std::string& matcher = "Bash|PowerShell") {
  // The hook object starts with only "command". When `typed` is false, "type" is left out, which
  // the tests use to get the missing-type finding.
  nlohmann::json hook = {{"command", command}};
  if (typed) hook["type"] = "command";
  // Nests the hook as hooks → PreToolUse → [ { matcher, hooks: [hook] } ]. The default matcher
  // covers both shells. HomeHookFiles passes "Bash" alone to get the PowerShell warning.
  nlohmann::json doc = {{"hooks", {{"PreToolUse", {{{"matcher", matcher}, {"hooks", {hook}}}}}}}};
  return doc.dump();
}

// Each test gets a fresh TempProject. SetUp prepares a git repository and a bin directory whose
// vorlane script answers the guard probe.
class GuardWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    // The repository must exist before any test commits. CredentialModeDowngrade compares the
    // working file against HEAD.
    p.GitInit();
    p.Write("docs/adr/.keep", "");
    // Validate puts this directory first on the default PATH, so validate finds the script written
    // here before any system vorlane.
    bin = p.root() + "/bin";
    // By default `guard --help` succeeds, so a subcommand-form entry passes the probe. A test
    // swaps in a failing probe by calling SetFakeVorlane again.
    SetFakeVorlane(0);
  }
  /// The stand-in vorlane: `guard --help` exits `help_status` and records the call.
  void SetFakeVorlane(int help_status) {
    // The script appends its whole argument list as one line to <root>/calls, exits with
    // help_status when the first two arguments are "guard --help", and otherwise exits 0.
    // Rewriting the script leaves the calls file in place, so HelpCalls keeps counting across both
    // versions.
    WriteFile(bin + "/vorlane",
              "#!/bin/sh\necho \"$*\" >> \"" + p.root() + "/calls\"\n" +
                  "[ \"$1 $2\" = \"guard --help\" ] && exit " + std::to_string(help_status) +
                  "\nexit 0\n",
              0755);
  }
  // An empty path_list gives bin followed by the system directories. A non-empty list replaces
  // PATH completely. Tests use that to leave bin out, so vorlane is missing, or to add
  // current-directory entries.
  RunResult Validate(const std::string& path_list = "") {
    return p.Run({"validate", "--json"},
                 {.env = {{"PATH", path_list.empty() ? bin + ":/usr/bin:/bin" : path_list}}});
  }
  // Each call runs validate again, so every call appends more lines to the calls file.
  std::vector<std::string> Findings(const std::string& path_list = "") {
    return RuleFindings(Validate(path_list), GuardRules());
  }
  // Counts the recorded lines that are exactly "guard --help". If no call was ever recorded, the
  // file does not exist, the stream fails, the loop never runs, and the count is 0.
  int HelpCalls() const {
    std::ifstream in(p.root() + "/calls");
    int n = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (std::string line; std::getline(in, line);) n += line == "guard --help";
    return n;
  }
  std::string Home(const std::string& rel) const { return p.home() + "/" + rel; }
  // Constructed before SetUp runs, so p.root() and p.home() are usable there.
  TempProject p;
  std::string bin;
};

// With no hook file anywhere, the wiring rules have nothing to check, and validate must not start
// vorlane to probe it.
TEST_F(GuardWiring, NothingWiredNothingProbed) {
  EXPECT_EQ(Findings(), std::vector<std::string>{});
  EXPECT_EQ(HelpCalls(), 0);
}

TEST_F(GuardWiring, TheProbeNeverRunsAVorlaneOfTheRepository) {
  // A `vorlane` committed to the project, and PATH entries that name the
  // working directory: neither may lead the probe to run it.
  WriteFile(p.Path("vorlane"), "#!/bin/sh\necho ran > \"" + p.root() + "/local-ran\"\n", 0755);
  // kCredCurrent is the subcommand form, which is the kind of entry that makes validate look for a
  // vorlane to probe.
  p.Write(".claude/settings.json", ClaudeSettings(kCredCurrent));
  // In this PATH, both the empty entry and "." name the current directory under POSIX search
  // rules, and bin is absent. The only vorlane reachable is the project's own file, yet the
  // expected result is the not-found message.
  EXPECT_EQ(Findings(":.:/usr/bin:/bin"),
            (std::vector<std::string>{"V " + std::string(kCred) + ": " + kM1}));
  // The project script writes local-ran when it runs. Its absence shows validate did not run the
  // script.
  EXPECT_FALSE(std::filesystem::exists(p.root() + "/local-ran"));
}

// Table-driven test. Each row rebuilds the script and the settings file, then expects that row's
// wiring finding, if any, followed by the Windows warning every .sh reference gets.
TEST_F(GuardWiring, ClaudeScriptEntries) {
  const std::string script = "scripts/vorlane-credential-guard.sh";
  // The message quotes the resolved absolute path under p.dir(), wrapped in double quotes.
  const std::string resolved = "\"" + p.dir() + "/" + script + "\"";
  const std::string pre =
      "V " + std::string(kCred) +
      ": .claude/settings.json (Claude Code) references vorlane-credential-guard.sh ";
  // Expected for every row, including the rows that pass, because each command names the .sh
  // script whether or not it resolves.
  const std::string sh_warning =
      "W " + std::string(kCred) +
      ": .claude/settings.json (Claude Code) references vorlane-credential-guard.sh — this script "
      "does not execute on Windows outside Git Bash; run `vorlane update` to migrate to the "
      "`vorlane guard` subcommand form";
  struct Row {
    std::string command;
    bool typed;
    int mode;          // 0: no script
    std::string want;  // "" = no wiring finding
  };
  // Only the first row and the $HOME row expect no wiring finding. The $HOME row passes even
  // though the script is written only under the project. The unquoted `./` and `bash ` forms both
  // get the bare-relative-path message.
  const std::vector<Row> rows = {
      {"$CLAUDE_PROJECT_DIR/" + script, true, 0755, ""},
      {"$CLAUDE_PROJECT_DIR/" + script, true, 0644,
       pre + "resolved to " + resolved +
           ", but the script is not executable — run `vorlane update` to regenerate it"},
      {"$CLAUDE_PROJECT_DIR/" + script, true, 0,
       pre + "resolved to " + resolved +
           ", but the script does not exist — run `vorlane update` to regenerate it"},
      {"$CLAUDE_PROJECT_DIR/" + script, false, 0755,
       pre + "resolved to " + resolved +
           ", but the hook entry is missing \"type\":\"command\" (or has an invalid type) — Claude "
           "Code will silently never execute it; run `vorlane update` to regenerate it"},
      {"./" + script, true, 0755,
       pre +
           "with a bare relative path — this command only resolves from the project root and will "
           "silently fail when the agent's cwd is a subdirectory; run `vorlane update` to fix it"},
      {"bash " + script, true, 0755,
       pre +
           "with a bare relative path — this command only resolves from the project root and will "
           "silently fail when the agent's cwd is a subdirectory; run `vorlane update` to fix it"},
      {"\"~/" + script + "\"", true, 0755,
       pre + "with a quoted tilde path — double quotes prevent shell tilde expansion, so this "
             "never resolves to $HOME; run `vorlane update` to fix it"},
      {"~bob/" + script, true, 0755,
       pre + "with a named-user tilde path — ~user/ expands to that user's home directory, not the "
             "project root, and this validator cannot resolve it without running a shell; run "
             "`vorlane update` to fix it"},
      {"$HOME/" + script, true, 0755, ""},
  };
  for (const Row& r : rows) {
    // Labels any failure with the row's command and mode, because all rows share one EXPECT_EQ.
    SCOPED_TRACE(r.command + " mode " + std::to_string(r.mode));
    // Clears the previous row's script, so a row with mode 0 really has no file and a new mode is
    // not hidden by an older file.
    std::filesystem::remove_all(p.Path("scripts"));
    if (r.mode != 0)
      WriteFile(p.Path(script), std::string(hookspec::credentialGuardScriptTemplate()), r.mode);
    p.Write(".claude/settings.json", ClaudeSettings(r.command, r.typed));
    std::vector<std::string> want;
    // The wiring finding comes before the .sh warning, and EXPECT_EQ compares the vectors in
    // order.
    if (!r.want.empty()) want.push_back(r.want);
    want.push_back(sh_warning);
    EXPECT_EQ(Findings(), want);
  }
  EXPECT_EQ(HelpCalls(), 0);  // no subcommand entry, no probe
}

// Unlike the Claude rows, the bare relative path here gets no bare-path finding. The expected list
// holds only the not-executable findings and the .sh warning.
TEST_F(GuardWiring, CursorBareScriptPathIsCheckedWithoutAnchorage) {
  // The same text twice in one object counts once; in a second object that
  // has the command type it is another entry.
  const std::string cmd = "scripts/vorlane-git-branch-guard.sh";
  // The first object has no "type" and carries the same command under both "command" and "bash".
  // The second object is typed.
  p.Write(".cursor/hooks.json", R"({"hooks":{"beforeShellExecution":[{"command":")" + cmd +
                                    R"(","bash":")" + cmd + R"("},{"type":"command","command":")" +
                                    cmd + R"("}]}})");
  // Mode 0644 makes both entries resolve to a file that is not executable.
  WriteFile(p.Path(cmd), std::string(hookspec::gitBranchGuardScriptTemplate()), 0644);
  const std::string r7 = "V " + std::string(kGit) +
                         ": .cursor/hooks.json (Cursor) references vorlane-git-branch-guard.sh "
                         "resolved to \"" +
                         p.dir() + "/" + cmd +
                         "\", but the script is not executable — run `vorlane update` to "
                         "regenerate it";
  // r7 appears once per entry, but the .sh warning appears only once for the file.
  EXPECT_EQ(Findings(),
            (std::vector<std::string>{
                r7, r7,
                "W " + std::string(kGit) +
                    ": .cursor/hooks.json (Cursor) references vorlane-git-branch-guard.sh — this "
                    "script does not execute on Windows outside Git Bash; run `vorlane update` to "
                    "migrate to the `vorlane guard` subcommand form"}));
  ::chmod(p.Path(cmd).c_str(), 0755);
  EXPECT_EQ(Findings().size(), 1u);  // only the .sh warning
}

// Four hook files are broken in different ways. Each of the three unreadable ones gets its own
// message for both guard rules. The Kiro file gets none.
TEST_F(GuardWiring, UnreadableAndUndecodableHookFiles) {
  // An empty file counts as invalid JSON.
  p.Write(".codex/hooks.json", "");
  // This content is both truncated and has a bad byte. The expected message reports the encoding,
  // not the JSON syntax.
  p.Write(".gemini/settings.json", "{\"x\": \"\xff\"");  // broken JSON, broken UTF-8
  // A directory at the file's path makes the read itself fail.
  std::filesystem::create_directories(p.Path(".cursor/hooks.json"));
  p.Write(".kiro/hooks/vorlane-attention.json",
          "{\"x\": \"caf\xe9\"}");  // decodes despite the byte
  // Builds the three messages for one rule. `marker` is the script name that rule looks for.
  auto msgs = [](const char* rule, const char* marker) {
    std::string v = std::string("V ") + rule + ": ";
    return std::vector<std::string>{
        v + ".codex/hooks.json (Codex CLI) is not valid JSON — vorlane cannot tell whether " +
            marker +
            " is wired here, and Codex CLI cannot load any hook from a file it cannot parse; fix "
            "the file, or run `vorlane update` to regenerate it",
        v + ".gemini/settings.json (Gemini CLI) is not valid UTF-8 — vorlane cannot tell whether " +
            marker +
            " is wired here, and Gemini CLI cannot load any hook from a file it cannot decode; fix "
            "the file's encoding, or run `vorlane update` to regenerate it",
        v + ".cursor/hooks.json (Cursor) could not be read — vorlane cannot tell whether " +
            marker +
            " is wired here, and Cursor cannot load any hook from a file it cannot read; fix the "
            "file, or run `vorlane update` to regenerate it"};
  };
  // All credential findings come first, then all git-branch findings, each in the order Codex,
  // Gemini, Cursor. The vector comparison depends on this order.
  std::vector<std::string> want = msgs(kCred, "vorlane-credential-guard.sh");
  for (const std::string& m : msgs(kGit, "vorlane-git-branch-guard.sh")) want.push_back(m);
  EXPECT_EQ(Findings(), want);
}

TEST_F(GuardWiring, KiroFormsAndTheBrokenExecutable) {
  // Rewrites the Kiro file with a single preToolUse hook whose action runs `command`. "type" is
  // present only when `typed` is true.
  auto kiro = [&](const std::string& command, bool typed) {
    nlohmann::json action = {{"command", command}};
    if (typed) action["type"] = "command";
    p.Write(".kiro/hooks/vorlane-attention.json",
            nlohmann::json{{"hooks", {{{"when", "preToolUse"}, {"action", action}}}}}.dump());
  };
  // The current fail-closed form passes, and validate probes the script exactly once.
  kiro("vorlane guard credential || exit 2", true);
  EXPECT_EQ(Findings(), std::vector<std::string>{});
  EXPECT_EQ(HelpCalls(), 1);

  // Without `|| exit 2`, the entry gets the older-line warning (W), not a violation.
  kiro("vorlane guard credential", true);
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{"W " + std::string(kCred) +
                                ": .kiro/hooks/vorlane-attention.json (Kiro) has \"vorlane guard "
                                "credential\" — linha antiga, falha aberta sem o vorlane no PATH; "
                                "rode `vorlane update` para migrar para a forma D11 fail-closed"}));

  // The untyped entry gets only the missing-type finding. Neither the wrong --global form nor the
  // failing probe set up next is reported for it.
  kiro("vorlane guard credential --global || exit 2", false);
  // From here on, `guard --help` exits 1. The change takes effect at the next Validate, so it does
  // not matter that it follows the kiro call.
  SetFakeVorlane(1);
  EXPECT_EQ(Findings(), (std::vector<std::string>{
                            "V " + std::string(kCred) +
                            ": .kiro/hooks/vorlane-attention.json (Kiro) references \"vorlane "
                            "guard credential --global || exit 2\", but the hook entry is missing "
                            "\"type\":\"command\" (or has an invalid type) — Kiro will silently "
                            "never execute it; run `vorlane update` to regenerate it"}));

  // Once typed, the --global form is checked against the project form and reported as a mismatch.
  // The probe now fails too, and that finding quotes the vorlane found in bin.
  kiro("vorlane guard credential --global || exit 2", true);
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{
          "V " + std::string(kCred) +
              ": .kiro/hooks/vorlane-attention.json (Kiro) has \"vorlane guard credential --global "
              "|| exit 2\" but the expected form for this CLI is \"vorlane guard credential || "
              "exit 2\" — run `vorlane update` to regenerate",
          "V " + std::string(kCred) + ": the vorlane resolved at \"" + bin +
              "/vorlane\" does not have the guard subcommand — the hook will fail open; update "
              "vorlane (make install / pip install --upgrade vorlane / npm install -g vorlane)"}));
}

TEST_F(GuardWiring, OlderTwoShellFormsWarn) {
  // The older D11 line for git-branch in the two-shell form. It is wired into Codex to check that
  // it yields only a warning.
  const std::string d11 =
      hookspec::guardD11LegacyLine("git-branch", hookspec::kShellFormTwoShell);
  // The Codex PreToolUse entry has no matcher, only the hooks array.
  p.Write(".codex/hooks.json",
          nlohmann::json{
              {"hooks", {{"PreToolUse", {{{"hooks", {{{"type", "command"}, {"command", d11}}}}}}}}}}
              .dump());
  EXPECT_EQ(Findings(),
            (std::vector<std::string>{
                "W " + std::string(kGit) + ": .codex/hooks.json (Codex CLI) has \"" + d11 +
                "\" — forma D11 pré-ML-6C, passa saídas ≠{0,2} íntegras no PowerShell; rode "
                "`vorlane update` para migrar para a forma D11 revista"}));
}

// Required-event checks for the credential guard. Windsurf needs both pre_run_command and
// pre_write_code. Amazon Q needs preToolUse for execute_bash and fs_write.
TEST_F(GuardWiring, RequiredCredentialEvents) {
  const std::string git_cmd =
      hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell);
  // The file holds only the git-branch command, so both credential events count as missing.
  p.Write(".windsurf/hooks.json",
          nlohmann::json{{"hooks", {{"pre_run_command", {{{"command", git_cmd}}}}}}}.dump());
  // The second fs_write entry does carry the credential command, but the expected findings still
  // report fs_write as missing. The untyped execute_bash entry does satisfy its event.
  p.Write(".amazonq/cli-agents/q_cli_default.json", R"({"hooks": {"preToolUse": [
      {"matcher": "execute_bash", "hooks": [{"command": "vorlane guard credential || exit 2"}]},
      {"matcher": "fs_write", "hooks": [{"command": "echo"}]},
      {"matcher": "fs_write", "hooks": [{"command": "vorlane guard credential || exit 2"}]}]}})");
  const std::string p1 = "V " + std::string(kCred) + ": ";
  const std::string tail = " — run `vorlane update` to add the credential guard wiring";
  EXPECT_EQ(Findings(), (std::vector<std::string>{
                            p1 +
                                ".windsurf/hooks.json (Windsurf) is present but has no credential "
                                "guard entry in event pre_run_command" +
                                tail,
                            p1 +
                                ".windsurf/hooks.json (Windsurf) is present but has no credential "
                                "guard entry in event pre_write_code" +
                                tail,
                            p1 +
                                ".amazonq/cli-agents/q_cli_default.json (Amazon Q) is present but "
                                "has no credential guard entry in event preToolUse[fs_write]" +
                                tail}));

  // The home Windsurf file running the exact home command in both events
  // covers the project.
  const std::string home_cmd = hookspec::credentialGuardGlobalExpectedCmdWindsurf();
  // pre_run_command holds an array of objects and pre_write_code holds the bare command string.
  // Both are accepted, since the two Windsurf findings disappear.
  WriteFile(
      Home(".codeium/windsurf/hooks.json"),
      nlohmann::json{
          {"hooks", {{"pre_run_command", {{{"command", home_cmd}}}}, {"pre_write_code", home_cmd}}}}
          .dump());
  // The Amazon Q finding remains, because the home file covers only the Windsurf requirements.
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{p1 +
                                ".amazonq/cli-agents/q_cli_default.json (Amazon Q) is present but "
                                "has no credential guard entry in event preToolUse[fs_write]" +
                                tail}));

  // Valid JSON of another shape wires nothing: every required event is
  // missing, and the wiring check itself has nothing to say.
  std::filesystem::remove(Home(".codeium/windsurf/hooks.json"));
  p.Write(".windsurf/hooks.json", "[]");
  p.Write(".amazonq/cli-agents/q_cli_default.json", "{}");
  const std::string windsurf = p1 +
                               ".windsurf/hooks.json (Windsurf) is present but has no credential "
                               "guard entry in event ";
  const std::string amazonq = p1 +
                              ".amazonq/cli-agents/q_cli_default.json (Amazon Q) is present but "
                              "has no credential guard entry in event ";
  // With no usable hooks object, every required event is reported, including the execute_bash
  // event the earlier Amazon Q file satisfied.
  EXPECT_EQ(Findings(), (std::vector<std::string>{windsurf + "pre_run_command" + tail,
                                                  windsurf + "pre_write_code" + tail,
                                                  amazonq + "preToolUse[execute_bash]" + tail,
                                                  amazonq + "preToolUse[fs_write]" + tail}));
}

TEST_F(GuardWiring, HomeHookFiles) {
  const std::string global =
      hookspec::guardExpectedLine("credential --global", hookspec::kShellFormTwoShell);
  // The --global credential line is the form expected in the home Claude file.
  WriteFile(Home(".claude/settings.json"), ClaudeSettings(global));
  // This home Kiro entry has an action but no "when" key, and the expected findings still show it
  // passing.
  WriteFile(
      Home(".kiro/hooks/vorlane-git-branch-guard.json"),
      R"({"hooks":[{"action":{"type":"command","command":"vorlane guard git-branch || exit 2"}}]})");
  EXPECT_EQ(Findings(), std::vector<std::string>{});
  EXPECT_EQ(HelpCalls(), 2);  // one probe per rule

  // Putting the project form and a Bash-only matcher in the home file gives both the form mismatch
  // and the PowerShell warning.
  WriteFile(Home(".claude/settings.json"), ClaudeSettings(kCredCurrent, true, "Bash"));
  const std::string script = p.home() + "/.vorlane/scripts/vorlane-credential-guard.sh";
  // Both keys name the same home script, one by absolute path and one with a tilde. No script
  // exists there. The expected list holds one not-exist finding and one .sh warning for the file.
  WriteFile(Home(".codex/hooks.json"),
            nlohmann::json{{"a", {{"type", "command"}, {"command", script}}},
                           {"b",
                            {{"type", "command"},
                             {"command", "~/.vorlane/scripts/vorlane-credential-guard.sh"}}}}
                .dump());
  const std::string v = "V " + std::string(kCred) + ": ";
  const std::string w = "W " + std::string(kCred) + ": ";
  // Home findings show the file as ~/..., add the "global scope" label and point to `vorlane
  // update harness`. The matcher warning comes last.
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{
          v + "~/.claude/settings.json (Claude Code, global scope) has \"" + kCredCurrent +
              "\" but the expected form for this CLI is \"" + global +
              "\" — run `vorlane update harness` to regenerate",
          v +
              "~/.codex/hooks.json (Codex CLI, global scope) references "
              "vorlane-credential-guard.sh resolved to \"" +
              script +
              "\", but the script does not exist — run `vorlane update harness` to regenerate it",
          w + "~/.codex/hooks.json (Codex CLI, global scope) references "
              "vorlane-credential-guard.sh — this script does not execute on Windows outside Git "
              "Bash; run `vorlane update harness` to migrate to the `vorlane guard` subcommand "
              "form",
          w + "~/.claude/settings.json: Claude Code guard hook has matcher \"Bash\" — PowerShell "
              "is not covered; the hook will not fire on Windows (run `vorlane update` to migrate "
              "to \"Bash|PowerShell\")"}));
}

// With bin left off PATH, each rule reports the missing binary twice. Its project file and one
// home file each carry one guard entry for that rule.
TEST_F(GuardWiring, ProbeReportedOncePerWiringCheck) {
  p.Write(".claude/settings.json",
          R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[)"
          R"({"type":"command","command":")" +
              kCredCurrent +
              R"("},)"
              R"({"type":"command","command":")" +
              hookspec::guardExpectedLine("git-branch", 0) + R"("}]}]}})");
  WriteFile(Home(".claude/settings.json"),
            ClaudeSettings(hookspec::guardExpectedLine("credential --global", 0)));
  // Here the action object is at the top level, with no "hooks" array around it.
  WriteFile(Home(".kiro/hooks/vorlane-git-branch-guard.json"),
            R"({"action":{"type":"command","command":"vorlane guard git-branch || exit 2"}})");
  const std::string c = "V " + std::string(kCred) + ": " + kM1;
  const std::string g = "V " + std::string(kGit) + ": " + kM1;
  EXPECT_EQ(Findings("/usr/bin:/bin"), (std::vector<std::string>{c, c, g, g}));
}

TEST_F(GuardWiring, ScriptIntegrity) {
  // The project copy holds the exact template and passes.
  const std::string cred(hookspec::credentialGuardScriptTemplate());
  WriteFile(p.Path("scripts/vorlane-credential-guard.sh"), cred, 0600);  // mode does not matter
  // A directory in place of the script can't be read, which gives a warning rather than a
  // violation.
  std::filesystem::create_directories(p.Path("scripts/vorlane-git-branch-guard.sh"));
  std::string home_git(hookspec::gitBranchGuardScriptTemplate());
  // Converting line endings to CRLF is enough to make the home copy differ from the template.
  WriteFile(Home(".vorlane/scripts/vorlane-git-branch-guard.sh"),
            text::ReplaceAll(home_git, "\n", "\r\n"), 0755);
  // The home credential copy is compared against the global template and passes.
  WriteFile(Home(".vorlane/scripts/vorlane-credential-guard.sh"),
            std::string(hookspec::globalCredentialGuardScriptTemplate()), 0755);
  const std::string w = "W git_branch_guard_script_integrity: ";
  EXPECT_EQ(Findings(),
            (std::vector<std::string>{
                w + "scripts/vorlane-git-branch-guard.sh could not be read — vorlane cannot tell "
                    "whether this script matches the template it should; fix the file, or run "
                    "`vorlane update` to regenerate it",
                w + p.home() +
                    "/.vorlane/scripts/vorlane-git-branch-guard.sh (global scope) content diverges "
                    "from the template this version of vorlane generates — if you did not edit "
                    "this file by hand, run `vorlane update harness` to regenerate it"}));

  // A single extra trailing newline is reported as divergence. The 0755 mode plays no part.
  WriteFile(p.Path("scripts/vorlane-credential-guard.sh"), cred + "\n", 0755);
  // Once both git-branch copies are gone, that rule reports nothing. A missing script is not an
  // integrity finding.
  std::filesystem::remove_all(p.Path("scripts/vorlane-git-branch-guard.sh"));
  std::filesystem::remove(Home(".vorlane/scripts/vorlane-git-branch-guard.sh"));
  EXPECT_EQ(Findings(),
            (std::vector<std::string>{
                "W credential_guard_script_integrity: scripts/vorlane-credential-guard.sh content "
                "diverges from the template this version of vorlane generates — if you did not "
                "edit this file by hand, run `vorlane update` to regenerate it"}));
}

TEST_F(GuardWiring, CredentialModeDowngrade) {
  const std::string downgrade =
      "V credential_guard_mode_downgrade: vorlane.yaml sets credential_guard.mode: block at the "
      "git HEAD commit, but the current file does not resolve to block — if this was "
      "intentional, commit the change; otherwise investigate before treating the credential "
      "guard as active";
  // The quoted value and the trailing comment still resolve to block once committed.
  const std::string committed = "credential_guard:\n  mode: \"block\"  # enforced\n";
  p.Write("vorlane.yaml", committed);
  EXPECT_EQ(Findings(), std::vector<std::string>{});  // no commit yet
  p.Git({"add", "vorlane.yaml"});
  p.Git({"commit", "-q", "-m", "config"});
  // The committed file and the working file agree, so nothing is reported.
  EXPECT_EQ(Findings(), std::vector<std::string>{});
  // The working file now resolves to warn while HEAD has block.
  p.Write("vorlane.yaml", "credential_guard:\n  mode: warn\n");
  EXPECT_EQ(Findings(), std::vector<std::string>{downgrade});
  // A deleted working file also fails to resolve to block.
  std::filesystem::remove(p.Path("vorlane.yaml"));
  EXPECT_EQ(Findings(), std::vector<std::string>{downgrade});
  // The rule reads the repository of the working directory, not a GIT_DIR
  // from the environment.
  p.Write("vorlane.yaml", committed);
  // The restored file matches HEAD, so the expected list is empty even though GIT_DIR points at a
  // path that does not exist.
  EXPECT_EQ(RuleFindings(p.Run({"validate", "--json"}, {.env = {{"PATH", bin + ":/usr/bin:/bin"},
                                                                {"GIT_DIR", "/nonexistent"}}}),
                         GuardRules()),
            std::vector<std::string>{});
}

// Only the .CMD launcher is reported, and its upper-case name is matched. The empty .ps1 file and
// the directory named vorlane.exe get no finding.
TEST_F(GuardWiring, LaunchersInTheProjectRoot) {
  p.Write("VORLANE.CMD", "@echo off\n");
  p.Write("vorlane.ps1", "");
  std::filesystem::create_directories(p.Path("vorlane.exe"));
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{
          "V vorlane_binary_in_project_root: VORLANE.CMD exists in the project root — cmd.exe "
          "searches the current directory before PATH, so Kiro and Amazon Q will run this local "
          "binary instead of the installed vorlane; remove it from the project root"}));
}

class ThirdPartyProvenance : public GuardWiring {
 protected:
  /// A manifest with one artifact per destination, third-party where asked.
  void Manifest(const std::vector<std::pair<std::string, bool>>& artifacts) {
    nlohmann::json arts = nlohmann::json::object();
    for (const auto& [dest, third] : artifacts) {
      nlohmann::json claim = {{"target", "claude"},
                              {"surface", "skills"},
                              {"scope", "project"},
                              {"kind", "skills"},
                              {"item", "x"}};
      if (third) claim["origin"] = "thirdparty";
      arts[dest] = {
          {"destination", dest}, {"sha256", ""}, {"catalog_version", "1"}, {"claims", {claim}}};
    }
    p.Write(".vorlane/integrations-manifest.json",
            nlohmann::json{{"schema_version", 1}, {"artifacts", arts}}.dump());
  }
  // Adds or replaces one key in `entries`, then rewrites the whole provenance file (schema 2).
  // Successive calls therefore build up entries, and a test clears `entries` to start over.
  void Entry(const std::string& key, const std::string& installed, const std::string& approver) {
    entries[key] = {{"url", "https://example.com/x"},
                    {"checksum_sha256", "c"},
                    {"installed_sha256", installed},
                    {"installed_at", ""},
                    {"approved_by", approver},
                    {"review_reference", ""},
                    {"scope", "project"},
                    {"marker_override", false}};
    p.Write(".vorlane/thirdparty-provenance.json",
            nlohmann::json{{"schema_version", 2}, {"entries", entries}}.dump());
  }
  nlohmann::json entries = nlohmann::json::object();
  // Expected prefix for this rule's findings, written exactly as the messages show it.
  const std::string v =
      "V thirdparty_artifact_has_provenance: thirdparty_artifact_has_provenance: ";
};

TEST_F(ThirdPartyProvenance, InstalledDigestDecides) {
  const std::string skill = p.Path(".claude/skills/x/SKILL.md");
  const std::string outside = p.root() + "/shared/SKILL.md";
  p.Write(".claude/skills/x/SKILL.md", "# skill\n");
  WriteFile(outside, "shared\n");
  // own.md is not third-party and is never looked up. "rel/SKILL.md" is a relative destination,
  // which the rule cannot map to an entry key.
  Manifest({{skill, true}, {outside, true}, {"rel/SKILL.md", true}, {p.Path("own.md"), false}});
  // Approved or not, a matching installed digest passes.
  Entry(".claude/skills/x/SKILL.md", integrations::sha256Hex("# skill\n"), "");
  // Entries are keyed relative to p.dir(). The file under p.root()/shared therefore gets the key
  // ../shared/SKILL.md.
  Entry("../shared/SKILL.md", integrations::sha256Hex("shared\n"), "alice");
  EXPECT_EQ(Findings(),
            (std::vector<std::string>{v + "\"rel/SKILL.md\" could not be expressed relative to \"" +
                                      p.dir() + "\" (Rel: can't make rel/SKILL.md relative to " +
                                      p.dir() + ") — cannot look up its provenance entry"}));

  // This phase changes the skill's content and deletes the outside file, while both entries keep
  // their original digests.
  Manifest({{skill, true}, {outside, true}});
  p.Write(".claude/skills/x/SKILL.md", "# skill!\n");
  std::filesystem::remove(outside);
  std::vector<std::string> got = Findings();
  // Checking the size first stops got[0] and got[1] from indexing past the end if fewer findings
  // arrive.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], v + "\"" + outside +
                        "\" is claimed as a third-party artifact with an approved provenance "
                        "entry, but the destination file could not be read (open " +
                        outside + ": no such file or directory)");
  EXPECT_EQ(
      got[1],
      v + "\"" + skill + "\" — installed content does not match installed_sha256 " +
          integrations::sha256Hex("# skill\n") +
          " recorded in .vorlane/thirdparty-provenance.json — the artifact was modified after "
          "approval or installed outside the fetch/install flow (D2 branch ii, D2-bis)");

  // Clears the accumulated entries, so the provenance file holds only "other" and the skill has no
  // entry.
  entries = nlohmann::json::object();
  Entry("other", "", "");
  Manifest({{skill, true}});
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{v + "\"" + skill +
                                "\" is claimed as a third-party artifact but has no entry in "
                                ".vorlane/thirdparty-provenance.json — obtain a favorable darer-vl "
                                "review and record an approved provenance entry for this "
                                "destination before this can pass validate (D2 branch i)"}));
}

TEST_F(ThirdPartyProvenance, UnreadableFiles) {
  // A schema the rule does not support. It is harmless while nothing in the manifest is
  // third-party.
  p.Write(".vorlane/thirdparty-provenance.json", R"({"schema_version": 1})");
  Manifest({{p.Path("own.md"), false}});
  EXPECT_EQ(Findings(), std::vector<std::string>{});  // nothing third-party: not read

  // Once one artifact is third-party, the provenance file must be read. Its schema 1 makes
  // validate exit non-zero and print an error rather than a finding.
  Manifest({{p.Path("x.md"), true}});
  RunResult r = Validate();
  EXPECT_NE(r.status, 0);
  // Printing stdout and stderr on failure shows what validate actually reported.
  EXPECT_NE(
      r.err.find("thirdparty_artifact_has_provenance: unsupported thirdparty provenance schema 1"),
      std::string::npos)
      << r.out << r.err;

  // An unsupported manifest schema is reported as a finding. The expected list holds only the
  // manifest error.
  p.Write(".vorlane/integrations-manifest.json", R"({"schema_version": 2})");
  EXPECT_EQ(
      Findings(),
      (std::vector<std::string>{
          v + "could not inspect \"" + p.dir() +
          "/.vorlane/integrations-manifest.json\": unsupported integration manifest schema 2"}));
}

// Runs the generated wrapper scripts against a vorlane that echoes its arguments. This checks how
// each wrapper calls the guard and what it does with no vorlane on PATH.
TEST(GuardScripts, WrappersDelegateToTheGuard) {
  TempProject p;
  const std::string bin = p.root() + "/bin";
  WriteFile(bin + "/vorlane", "#!/bin/sh\necho \"args: $*\"\n", 0755);
  WriteFile(p.Path("g.sh"), std::string(hookspec::gitBranchGuardScriptTemplate()), 0755);
  WriteFile(p.Path("c.sh"), std::string(hookspec::credentialGuardScriptTemplate()), 0755);
  RunOptions with_vorlane{.env = {{"PATH", bin + ":/usr/bin:/bin"}}};
  // The git-branch wrapper passes its own arguments after `--command`.
  RunResult r = p.Exec({p.Path("g.sh"), "git", "push", "--force"}, with_vorlane);
  EXPECT_EQ(r.out, "args: guard git-branch --command git push --force\n");
  r = p.Exec({p.Path("c.sh")}, with_vorlane);  // outside a project: a no-op
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // Writing vorlane.yaml, even empty, turns the credential wrapper from a no-op into a call to the
  // guard.
  p.Write("vorlane.yaml", "");
  r = p.Exec({p.Path("c.sh")}, with_vorlane);
  EXPECT_EQ(r.out, "args: guard credential\n");
  // With no vorlane on PATH, the wrapper exits 2 and prints its message on stderr rather than
  // letting the command through.
  r = p.Exec({p.Path("c.sh")}, {.env = {{"PATH", "/usr/bin:/bin"}}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vorlane-credential-guard: vorlane not found in PATH — install vorlane to enable this "
            "guard.\n");
}

}  // namespace
}  // namespace vorlane::testing
