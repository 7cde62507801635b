/*
 * Tests the guard binary probes: the path helpers, the one-shot binary probe under Linux and
 * Windows host settings, the Git Bash resolution probe, the hook-resolvability checks that decide
 * whether the Windows probes run, and the default probe functions run against small shell scripts.
 * GuardProbeTest replaces every probe hook with a lambda that reads fixture fields, so a test
 * edits bash, lookup, on_path, policy or broken between calls and compares the returned Findings
 * with the messages defined at the top. The fields helped and bash_searches record which probes
 * ran, and the last tests call the saved_*_ copies kept by the base fixture to run real processes.
 */
#include "validator/guard_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "validator/checks.h"
#include "hookspec/forms.h"
#include "validator/guard_test_fixture.h"

namespace vorlane::validator {
namespace {

// Expected finding when guardLookPath reports not-found; the probe test expects it as the whole
// result. Findings are compared as whole strings, so any wording change in the probe must be
// copied here.
const char kM1[] =
    "vorlane binary not found in PATH — the hook will fail open; install vorlane (make install / "
    "pip install -g vorlane / npm install -g vorlane) or ensure it is on PATH";
// Expected when the launcher on PATH ends in .ps1 and the policy is restricted; the Windows test
// sets the policy in lower case and still expects this message.
const char kM3[] =
    "vorlane resolves to a PowerShell script (.ps1) under Restricted execution policy — the hook "
    "will fail open (exit 0 instead of exit 2); run: Set-ExecutionPolicy -Scope CurrentUser "
    "RemoteSigned";
// Expected when the Git Bash lookup ran but produced an empty line, as with lookup = {"", true}.
const char kM4[] =
    "the Git Bash login shell (used by Claude Code on Windows to run hooks) cannot find vorlane in "
    "its PATH — the hook will fail open (exit 127); install vorlane on a path that the Git Bash "
    "login profile resolves (the login profile prepends ~/bin to PATH — add a current vorlane "
    "there or ensure the installed binary is on a PATH entry that login inherits)";

// Takes the path as the probe quotes it: wrapped in double quotes with each inner double quote
// escaped by a backslash, as the /opt/my "bin"/vorlane case shows.
std::string M2(const std::string& quoted) {
  return "the vorlane resolved at " + quoted +
         " does not have the guard subcommand — the hook will fail open; update vorlane (make "
         "install / pip install --upgrade vorlane / npm install -g vorlane)";
}

// Takes the other binary's path after conversion to Windows form, unquoted, e.g.
// C:\Users\me\old\vorlane.exe for the line /c/Users/me/old/vorlane.exe.
std::string M5(const std::string& path) {
  return "the Git Bash login shell (used by Claude Code on Windows to run hooks) resolves " + path +
         ", which does not have the guard subcommand — the hook will fail open; remove or update "
         "that binary (the Git Bash login profile prepends ~/bin to PATH)";
}

TEST(GuardPathConversion, PosixToWindowsAndExeSuffix) {
  struct Row {
    const char* in;
    const char* want;
  };
  for (const Row& r : {Row{"/c/Users/me/bin/vorlane", "C:\\Users\\me\\bin\\vorlane"},
                       Row{"/d/", "D:\\"}, Row{"/c/", "C:\\"}, Row{"/c", "/c"},
                       Row{"/usr/local/bin/vorlane", "/usr/local/bin/vorlane"}, Row{"/1/x", "/1/x"},
                       Row{"c/d/e", "c/d/e"}, Row{"", ""}}) {
    // Streaming the input labels the failing row.
    EXPECT_EQ(guardPosixToWindowsPath(r.in), r.want) << r.in;
  }
  for (const Row& r : {Row{"C:\\bin\\vorlane.exe", "C:\\bin\\vorlane"},
                       Row{"C:\\bin\\Vorlane.EXE", "C:\\bin\\Vorlane"}, Row{".exe", ""},
                       Row{"vorlane.exe.bak", "vorlane.exe.bak"}, Row{"vorlane", "vorlane"}}) {
    EXPECT_EQ(guardStripExe(r.in), r.want) << r.in;
  }
}

// Each probe hook answers from the fields below, so a test drives the probe's branches by
// assignment instead of real shells and PATH lookups.
class GuardProbeTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    // Counts every Git Bash search; an empty bash field means no Git Bash was found, which the
    // last step of GitBashResolvingAnotherBinary uses.
    guardFindGitBash = [this] {
      ++bash_searches;
      return bash;
    };
    // The bash path argument is ignored; every lookup returns the current lookup field.
    guardGitBashLookup = [this](const std::string&) { return lookup; };
    guardFindVorlaneOnPath = [this] { return on_path; };
    guardExecutionPolicy = [this] { return policy; };
    // Records each probed path and fails only for the one equal to broken, so with broken empty
    // every real path passes.
    guardRunHelp = [this](const std::string& p) -> Status {
      helped.push_back(p);
      if (p == broken) return MakeError("exit status 1");
      return Status::Ok();
    };
  }
  std::string bash = "C:\\Program Files\\Git\\bin\\bash.exe";
  // Default: the login shell did not run, which the Windows test expects to produce no finding.
  GitBashLookup lookup{"", false};
  std::string on_path;
  // A policy that does not trigger the .ps1 message.
  std::string policy = "RemoteSigned";
  std::string broken;  // the path whose `guard --help` fails
  std::vector<std::string> helped;
  int bash_searches = 0;
};

// The base fixture sets hostOS to linux, so only the lookup and help probes take part here.
TEST_F(GuardProbeTest, MissingOrOldVorlane) {
  guardLookPath = [](std::string_view) -> Result<std::string> {
    return MakeError("not found", ErrorKind::kNotFound);
  };
  // With the binary missing, kM1 is the whole result even with the two-shell flag set.
  EXPECT_EQ(guardBinaryProbeOnce(true), Findings{kM1});

  guardLookPath = [](std::string_view) -> Result<std::string> {
    return std::string("/opt/my \"bin\"/vorlane");
  };
  broken = "/opt/my \"bin\"/vorlane";
  // The help probe fails for the found path, so M2 reports it in quoted form.
  EXPECT_EQ(guardBinaryProbeOnce(false), Findings{M2("\"/opt/my \\\"bin\\\"/vorlane\"")});
  broken.clear();
  // A binary whose help succeeds yields no findings.
  EXPECT_EQ(guardBinaryProbeOnce(true), Findings{});
  EXPECT_EQ(bash_searches, 0);  // not on Windows
}

// On Windows the launcher, policy and Git Bash probes run only when the two-shell flag is true.
TEST_F(GuardProbeTest, WindowsProbesOnlyForTwoShellEntries) {
  hostOS = "windows";
  guardLookPath = [](std::string_view) -> Result<std::string> {
    return std::string("C:\\Users\\me\\bin\\vorlane.exe");
  };
  on_path = "C:\\Users\\me\\bin\\vorlane.ps1";
  policy = "restricted";
  EXPECT_EQ(guardBinaryProbeOnce(false), Findings{});  // Kiro and Amazon Q only
  EXPECT_EQ(bash_searches, 0);

  // With the flag set, a .ps1 launcher under a lower-case restricted policy yields kM3.
  EXPECT_EQ(guardBinaryProbeOnce(true), Findings{kM3});
  EXPECT_EQ(bash_searches, 0);  // the policy message is the whole result

  policy = "RemoteSigned";
  lookup = {"", true};
  // The policy now passes, so the Git Bash probe runs once and its empty line gives kM4.
  EXPECT_EQ(guardBinaryProbeOnce(true), Findings{kM4});
  EXPECT_EQ(bash_searches, 1);

  on_path = "C:\\Users\\me\\bin\\vorlane.exe";  // not a .ps1: policy not asked
  policy = "Restricted";
  lookup = {"", false};  // the shell could not start
  // Neither the .exe launcher nor the shell that did not start gives a finding.
  EXPECT_EQ(guardBinaryProbeOnce(true), Findings{});
}

// Each row feeds one Git Bash line and sets broken to its converted path, so a help probe on it
// would fail; the empty results in the first three rows show those lines are taken as the found
// binary or as non-drive paths.
TEST_F(GuardProbeTest, GitBashResolvingAnotherBinary) {
  hostOS = "windows";
  const std::string found = "C:\\Users\\me\\bin\\vorlane.exe";
  struct Row {
    const char* line;
    const char* broken;
    Findings want;
  };
  const std::vector<Row> rows = {
      // The same file in slash form without the suffix: no second probe.
      {"/c/Users/me/bin/vorlane", "C:\\Users\\me\\bin\\vorlane", {}},
      {"/C/USERS/ME/BIN/VORLANE.EXE", "C:\\USERS\\ME\\BIN\\VORLANE.EXE", {}},
      // Not a drive path after conversion.
      {"/usr/local/bin/vorlane", "/usr/local/bin/vorlane", {}},
      // Another binary that works.
      {"/c/Users/me/old/vorlane", "", {}},
      // Another binary without the guard subcommand; its path as converted.
      {"/c/Users/me/old/vorlane.exe",
       "C:\\Users\\me\\old\\vorlane.exe",
       {M5("C:\\Users\\me\\old\\vorlane.exe")}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    // ran is true, so the probe reads line.
    lookup = {r.line, true};
    broken = r.broken;
    EXPECT_EQ(guardGitBashBinaryProbe(found), r.want);
  }
  // guardFindGitBash now returns empty, so the probe stops with no findings.
  bash.clear();  // no Git Bash at all
  EXPECT_EQ(guardGitBashBinaryProbe(found), Findings{});
}

// The wiring checks pass the two-shell mark only for entries that passed the
// type test in a two-shell file; POSIX-only files (Kiro) never switch the
// Windows probes on, in either scope.
TEST_F(GuardProbeTest, WiringChecksMarkTwoShellEntries) {
  hostOS = "windows";
  lookup = {"", true};  // the Git Bash probe, when it runs, reports M4
  // A POSIX-only command line; a file holding only this kind of entry must not start the Git Bash
  // probe.
  const std::string kiro_cmd = "vorlane guard git-branch || exit 2";
  // The command the two-shell form expects, so the typed entry passes wiring and only the probe
  // can add findings.
  const std::string claude_cmd = hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell);
  // Builds a settings file with one PreToolUse entry; typed adds "type":"command", the field whose
  // absence gives r8.
  auto claude = [](const std::string& cmd, bool typed) {
    return std::string(R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[{)") +
           (typed ? R"("type":"command",)" : "") + R"("command":")" + cmd + R"("}]}]}})";
  };
  const std::string kiro = R"({"action":{"type":"command","command":")" + kiro_cmd + R"("}})";
  // The finding for an untyped entry; rows expecting it also expect no Git Bash search.
  const std::string r8 =
      ".claude/settings.json (Claude Code) references \"" + claude_cmd +
      "\", but the hook entry is missing \"type\":\"command\" (or has an invalid type) — Claude "
      "Code will silently never execute it; run `vorlane update` to regenerate it";
  struct Row {
    const char* name;
    const char* project_claude;  // "typed", "untyped" or nullptr (no file)
    bool project_kiro, home_kiro, home_claude;
    bool home;  // which scope's check runs
    Findings want;
  };
  // The untyped row shows an entry failing the type test does not switch the probes on; the last
  // row shows a home-scope two-shell file does, even beside a POSIX-only file.
  const std::vector<Row> rows = {
      {"project Kiro only", nullptr, true, false, false, false, {}},
      {"project Kiro and an untyped Claude entry", "untyped", true, false, false, false, {r8}},
      {"project typed Claude entry", "typed", false, false, false, false, {kM4}},
      {"home Kiro only", nullptr, false, true, false, true, {}},
      {"home Kiro and Claude", nullptr, false, true, true, true, {kM4}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row starts from no hook files in either scope, so files written for one row never leak
    // into the next.
    std::filesystem::remove_all(project() + "/.claude");
    std::filesystem::remove_all(project() + "/.kiro");
    std::filesystem::remove_all(home() + "/.claude");
    std::filesystem::remove_all(home() + "/.kiro");
    if (r.project_claude != nullptr)
      Write(".claude/settings.json", claude(claude_cmd, std::string(r.project_claude) == "typed"));
    if (r.project_kiro) Write(".kiro/hooks/vorlane-attention.json", kiro);
    if (r.home_kiro) WriteHome(".kiro/hooks/vorlane-git-branch-guard.json", kiro);
    if (r.home_claude) WriteHome(".claude/settings.json", claude(claude_cmd, true));
    // Reset per row, since the expectation counts searches for this row alone.
    bash_searches = 0;
    // Home rows run the global check, the others the project check; both use the git-branch
    // markers.
    Result<Findings> got =
        r.home ? validateGuardGlobalHookResolvable("git_branch_guard_hook_resolvable",
                                                   hookspec::kGitBranchScriptMarker,
                                                   hookspec::kGitBranchSubcommandMarker, "git-branch")
               : validateGuardHookResolvable("git_branch_guard_hook_resolvable",
                                             hookspec::kGitBranchScriptMarker, hookspec::kGitBranchSubcommandMarker,
                                             "git-branch");
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, r.want);
    // A Git Bash search happens exactly when kM4 is expected.
    EXPECT_EQ(bash_searches, r.want.empty() || r.want == Findings{r8} ? 0 : 1);
  }
}

// Uses the plain base fixture, so saved_help_ and saved_lookup_ hold the hooks in force before
// SetUp. ok.sh exits 0 only when its first two arguments are guard --help and 3 otherwise, so
// passing shows the probe passes exactly those.
TEST_F(GuardTest, DefaultProbesRunTheGivenExecutables) {
  WriteAt(root(), "ok.sh", "#!/bin/sh\n[ \"$1 $2\" = \"guard --help\" ] && exit 0\nexit 3\n", 0755);
  WriteAt(root(), "bad.sh", "#!/bin/sh\nexit 1\n", 0755);
  EXPECT_TRUE(saved_help_(root() + "/ok.sh").ok());
  EXPECT_FALSE(saved_help_(root() + "/bad.sh").ok());
  // A path with no file behind it also fails.
  EXPECT_FALSE(saved_help_(root() + "/missing").ok());
  // A working program that leaves a background process holding its output
  // open still passes: only its exit status counts.
  WriteAt(root(), "lingers.sh", "#!/bin/sh\necho help\n(sleep 8 &)\nexit 0\n", 0755);
  EXPECT_TRUE(saved_help_(root() + "/lingers.sh").ok());

  // Stand-in login shells: a profile banner, then the path with CR LF line
  // ends and trailing blank lines; nothing; a failing `command -v`.
  WriteAt(root(), "bash1",
          "#!/bin/sh\n[ \"$1 $2\" = \"-lc command -v vorlane\" ] || exit 9\n"
          "printf 'Welcome\\r\\n  /c/Users/me/bin/vorlane  \\r\\n\\r\\n\\n'\n",
          0755);
  // bash2 prints only blank lines; bash3 prints a path but exits 1, and its output is expected to
  // be discarded.
  WriteAt(root(), "bash2", "#!/bin/sh\nprintf '\\n \\n'\n", 0755);
  WriteAt(root(), "bash3", "#!/bin/sh\necho /c/x/vorlane\nexit 1\n", 0755);
  // bash1 exits 9 unless called with -lc and command -v vorlane; the expected line is the path
  // with spaces and CR trimmed, without the banner before it or the blank lines after.
  GitBashLookup got = saved_lookup_(root() + "/bash1");
  EXPECT_TRUE(got.ran);
  EXPECT_EQ(got.line, "/c/Users/me/bin/vorlane");
  got = saved_lookup_(root() + "/bash2");
  EXPECT_TRUE(got.ran);
  EXPECT_EQ(got.line, "");
  got = saved_lookup_(root() + "/bash3");
  EXPECT_TRUE(got.ran);
  EXPECT_EQ(got.line, "");
  // A shell that cannot start reports ran false, unlike the two that ran but gave no path.
  got = saved_lookup_(root() + "/no-such-bash");
  EXPECT_FALSE(got.ran);
}

// PATH lists a missing directory, then b, then a; b holds both an .exe and a .ps1 and the .ps1 is
// expected, while an empty PATH yields an empty string.
TEST_F(GuardTest, DefaultLauncherSearchPrefersPs1) {
  WriteAt(root(), "a/vorlane.exe", "");
  WriteAt(root(), "b/vorlane.exe", "");
  WriteAt(root(), "b/vorlane.ps1", "");
  // PATH is saved here and put back right after the two searches, so later tests see it unchanged.
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  ::setenv("PATH", (root() + "/none:" + root() + "/b:" + root() + "/a").c_str(), 1);
  std::string found = saved_on_path_();
  ::setenv("PATH", "", 1);
  std::string none = saved_on_path_();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(found, root() + "/b/vorlane.ps1");
  EXPECT_EQ(none, "");
}

// Only the .cmd, .bat and .exe names count, in any letter case; vorlane.ps1, bare vorlane and a
// directory named vorlane.exe give nothing, while a dangling symlink named Vorlane.Exe is still
// reported. Having vorlane.exe and Vorlane.Exe side by side needs a case-sensitive file system.
TEST_F(GuardTest, LaunchersInTheProjectRoot) {
  Write("VORLANE.CMD", "");
  Write("vorlane.bat", "");
  Write("vorlane.ps1", "");
  Write("vorlane", "");
  std::filesystem::create_directories(project() + "/vorlane.exe");
  ASSERT_EQ(::symlink("elsewhere", (project() + "/Vorlane.Exe").c_str()), 0);
  const std::string tail =
      " exists in the project root — cmd.exe searches the current directory before PATH, so "
      "Kiro and Amazon Q will run this local binary instead of the installed vorlane; remove it "
      "from the project root";
  // Findings come in byte order of the name, upper-case letters first: VORLANE.CMD, Vorlane.Exe,
  // vorlane.bat.
  EXPECT_EQ(validateVorlaneBinaryInProjectRoot().value(),
            (Findings{"VORLANE.CMD" + tail, "Vorlane.Exe" + tail, "vorlane.bat" + tail}));
  // A failing working-directory lookup turns into an error result, not a finding.
  validatorGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  EXPECT_FALSE(validateVorlaneBinaryInProjectRoot().ok());
}

}  // namespace
}  // namespace vorlane::validator
