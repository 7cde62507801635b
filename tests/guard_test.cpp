// The hook guards end to end: `vorlane guard git-branch` and `vorlane guard
// credential [--global]` with payloads on standard input (closed, or held
// open as a harness may do), exit statuses, the deny record, the warning
// and block messages and the signal file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "guard/gitbranch.h"
#include "harness.h"

namespace vorlane::testing {
namespace {

const std::string kJWT = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
const std::string kSignal = ".vorlane-credential-guard.json";
const std::string kWarn = "vorlane-credential-guard: warning - possible JWT detected in tool payload.\n";
const std::string kBlock = "vorlane-credential-guard: blocked - possible JWT detected in tool payload.\n";
constexpr int kKillAfterMs = 30000;  // only ends a hang

std::string Reason(const std::string& rule) {
  std::string r = guard::gitBranchDenyReason(rule);
  EXPECT_FALSE(r.empty()) << rule;
  return r;
}

void ExpectDenied(const RunResult& r, const std::string& reason, const std::string& what) {
  EXPECT_EQ(r.status, 2) << what;
  EXPECT_EQ(r.out, guard::denyRecord(reason) + "\n") << what;
  EXPECT_EQ(r.err, reason + "\n") << what;
}

void ExpectAllowed(const RunResult& r, const std::string& what) {
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_EQ(r.out, "") << what;
  EXPECT_EQ(r.err, "") << what;
}

TEST(GitBranchGuard, CommandTable) {
  TempProject p;
  p.Write("vorlane.yaml", "");
  struct Case {
    std::string command;
    std::string rule;  // "" = allowed
  } cases[] = {
      {"git push origin main", "push"},
      {"git -C /tmp push", "push"},
      {"git --no-pager push", "push"},
      {"git -c user.name=x commit -m x", "commit"},
      {"/usr/bin/git push", "push"},
      {"GIT.EXE push", "push"},
      {"env FOO=bar git push", "push"},
      {"command git push", "push"},
      {"cd sub && git push", "push"},
      {"git status; git commit -m x", "commit"},
      {"make || git push", "push"},
      {"echo \"x && git push\"", ""},
      {"echo 'x && git push'", ""},
      {"cat <<EOF\ngit push\nEOF", ""},
      {"cat <<EOF\ngit push", "push"},
      {"git commit -F - <<'EOF'\nanything\nEOF", "commit"},
      {"git update-ref refs/remotes/origin/main HEAD", "update-ref"},
      {"git stash list", ""},
      {"git stash show -p", ""},
      {"git stash", "stash"},
      {"git stash pop", "stash"},
      {"git stash push -m x", "stash"},
      {"git branch", ""},
      {"git branch -a", ""},
      {"git branch -d old", ""},
      {"git branch --contains abc123", ""},
      {"git branch --sort=-committerdate", ""},
      {"git branch feature/x", "branch-create"},
      {"git branch -m a b", "branch-create"},
      {"git checkout main", ""},
      {"git checkout -b x", "checkout-b"},
      {"git checkout --orphan=x", "checkout-b"},
      {"git checkout -- file", "checkout-path"},
      {"git checkout .", "checkout-path"},
      {"git switch main", ""},
      {"git switch -c x", "switch-c"},
      {"git switch --create=x", "switch-c"},
      {"git restore --staged file", ""},
      {"git restore", ""},
      {"git restore file", "restore-path"},
      {"git restore --staged --worktree file", "restore-path"},
      {"git reset --soft HEAD~1", ""},
      {"git reset --hard", "reset-hard"},
      {"git clean -n", ""},
      {"git clean -f -n", ""},
      {"git clean -fd", "clean-force"},
      {"git clean -x", "clean-force"},
      {"git rm file", ""},
      {"git rm -f file", "rm-force"},
      {"git rm -fr dir", "rm-force"},
      {"git rm --force file", "rm-force"},
      {"git worktree add ../x", ""},
      {"git worktree remove x", ""},
      {"git worktree add -b x ../x", "worktree-add-b"},
      {"git worktree remove --force x", "worktree-remove-force"},
      {"git status && git log --oneline | head", ""},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run({"guard", "git-branch", "--command", c.command});
    if (c.rule.empty())
      ExpectAllowed(r, c.command);
    else
      ExpectDenied(r, Reason(c.rule), c.command);
  }
}

TEST(GitBranchGuard, ProjectFoundUpwardsOnly) {
  TempProject p;
  p.Write("sub/dir/file", "");
  ExpectAllowed(p.Run({"guard", "git-branch", "--command", "git push"}), "outside a project");
  ExpectAllowed(p.Run({"guard", "git-branch", "--command", "git push"}, {.cwd = "sub/dir"}),
                "outside a project, below");
  p.Write("vorlane.yaml", "");
  ExpectDenied(p.Run({"guard", "git-branch", "--command", "git push"}, {.cwd = "sub/dir"}),
               Reason("push"), "in a subdirectory");
}

TEST(GitBranchGuard, PayloadsAndTheDenyRecord) {
  TempProject p;
  p.Write("vorlane.yaml", "");
  // The record decodes back to the reason, quotation marks included.
  RunResult reset = p.Run({"guard", "git-branch"},
                          {.stdin_data = R"({"tool_input":{"command":"git reset --hard"}})"});
  ExpectDenied(reset, Reason("reset-hard"), "reset payload");
  nlohmann::json doc = nlohmann::json::parse(reset.out);
  EXPECT_EQ(doc["hookSpecificOutput"]["hookEventName"], "PreToolUse");
  EXPECT_EQ(doc["hookSpecificOutput"]["permissionDecision"], "deny");
  std::string reason = doc["hookSpecificOutput"]["permissionDecisionReason"];
  EXPECT_EQ(reason, Reason("reset-hard"));
  EXPECT_NE(reason.find("`vorlane ship -m \"...\"`"), std::string::npos);

  // A NUL in the chosen string: the reason, with its literal \u0000, comes back whole.
  RunResult nul =
      p.Run({"guard", "git-branch"}, {.stdin_data = R"({"command":"git status\u0000"})"});
  const std::string nul_reason =
      "vorlane git-branch-guard: RECUSADO — o comando contem NUL (\\u0000) e nao pode ser "
      "interpretado com seguranca pelo shell. O guard recusa em vez de executar um comando "
      "corrompido.";
  ExpectDenied(nul, nul_reason, "NUL payload");
  EXPECT_EQ(nlohmann::json::parse(nul.out)["hookSpecificOutput"]["permissionDecisionReason"],
            nul_reason);

  const std::string broken_reason =
      "vorlane git-branch-guard: RECUSADO — o extrator JSON (sem jq) encontrou erro ao decodificar "
      "o campo de comando: string nao terminada, escape invalido ou NUL. O guard recusa em vez de "
      "aprovar um payload que nao pode ser lido com seguranca.";
  for (std::string bad : {"{\"command\":\"git status", "{\"command\":\"ok\"} tail"})
    ExpectDenied(p.Run({"guard", "git-branch"}, {.stdin_data = bad}), broken_reason, bad);

  struct Case {
    std::string payload;
    std::vector<std::pair<std::string, std::string>> env;
    std::string rule;
  } cases[] = {
      {"  git push\n", {}, "push"},
      {R"({"hook_input":{"command":"git commit -m x"}})", {}, "commit"},
      {R"({"tool_input":{"command":""},"command":"git push"})", {}, ""},
      {"", {{"VORLANE_GIT_COMMAND", "git push"}}, "push"},
      {R"({"cmd":"x"})", {{"VORLANE_GIT_COMMAND", "git stash"}}, "stash"},
      {"git status", {{"VORLANE_GIT_COMMAND", "git push"}}, ""},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run({"guard", "git-branch"}, {.env = c.env, .stdin_data = c.payload});
    if (c.rule.empty())
      ExpectAllowed(r, c.payload);
    else
      ExpectDenied(r, Reason(c.rule), c.payload);
  }
}

TEST(GitBranchGuard, StdinHeldOpen) {
  TempProject p;
  p.Write("vorlane.yaml", "");
  const std::string unreadable =
      "vorlane git-branch-guard: RECUSADO — o comando nao pode ser lido por inteiro do stdin "
      "(nenhum byte chegou em 2s de espera ociosa) e nao ha comando em argv. O guard recusa em vez "
      "de aprovar um comando que nao conseguiu ler. Reenvie o comando, ou use vorlane ship / "
      "vorlane branch new.";
  struct Case {
    std::vector<std::string> args;
    std::string payload;
    std::string reason;  // "" = allowed
  } cases[] = {
      // Nothing arrives: refused, whatever the environment says.
      {{"guard", "git-branch"}, "", unreadable},
      // Part of a payload: refused, the part is not used.
      {{"guard", "git-branch"}, R"({"tool_input":{"command":"git status"})", unreadable},
      // A command on the command line is taken once the input is drained.
      {{"guard", "git-branch", "--command", "git push"}, "", Reason("push")},
      {{"guard", "git-branch", "--command", "git status"}, "git push", ""},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args, {.env = {{"VORLANE_GIT_COMMAND", "git status"}},
                                 .stdin_data = c.payload,
                                 .hold_stdin = true,
                                 .timeout_ms = kKillAfterMs});
    if (c.reason.empty())
      ExpectAllowed(r, c.payload);
    else
      ExpectDenied(r, c.reason, c.payload);
  }
}

// A JSON payload of a shell tool call.
std::string Call(const std::string& command) {
  return R"({"tool_name":"Bash","tool_input":{"command":")" + command + R"("}})";
}

const std::regex kSignalLine(
    R"(\{"tool":"credential-guard","message":"Possible (JWT|AWS access key) detected in tool )"
    R"(payload - review before materializing credentials in plain text\.","level":"action_required",)"
    R"("timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\}
)");

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(CredentialGuard, WarnWritesTheSignalFile) {
  TempProject p;
  p.Write("vorlane.yaml", "roadmap_dir: plans/roadmaps\n");
  RunResult first = p.Run({"guard", "credential"}, {.stdin_data = "tool output " + kJWT});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, kWarn);
  RunResult second = p.Run({"guard", "credential"},
                           {.stdin_data = Call("echo AKIAIOSFODNN7EXAMPLE")});
  EXPECT_EQ(second.err,
            "vorlane-credential-guard: warning - possible AWS access key detected in tool payload.\n");
  // One line, the later warning's.
  std::string signal = p.Read("plans/roadmaps/" + kSignal);
  EXPECT_TRUE(std::regex_match(signal, kSignalLine)) << signal;
  EXPECT_NE(signal.find("AWS access key"), std::string::npos);
  EXPECT_EQ(ModeOf(p.Path("plans")), 0755u);
  EXPECT_EQ(ModeOf(p.Path("plans/roadmaps/" + kSignal)), 0644u);

  // Nothing found: nothing printed, nothing written.
  TempProject q;
  q.Write("vorlane.yaml", "");
  RunResult clean = q.Run({"guard", "credential"}, {.stdin_data = Call("ls -la")});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_FALSE(q.Exists("docs"));
  // Only the working directory itself counts as a project.
  q.Write("sub/x", "");
  RunResult below = q.Run({"guard", "credential"}, {.cwd = "sub", .stdin_data = kJWT});
  EXPECT_EQ(below.status, 0);
  EXPECT_EQ(below.err, "");
}

TEST(CredentialGuard, ModeScan) {
  struct Case {
    std::string yaml;
    bool block;
  } cases[] = {
      {"", false},
      {"credential_guard:\n  mode: block\n", true},
      {"credential_guard:\n  mode: \"block\"   # strict\n", true},
      {"credential_guard:\n  mode: 'warn'\n", false},
      {"credential_guard:\n  mode: Block\n", false},
      {"credential_guard:\n  mode: block\r\n", false},
      {"credential_guard:\n  a: 1\n  b: 2\n  c: 3\n  d: 4\n  e: 5\n  mode: block\n", false},
      {"credential_guard:\n  other_mode: block\n  mode: warn\n", true},
      {"credential_guard:\n  mode: warn\n  x: 1\n  y: 2\n  z: 3\n  w: 4\ncredential_guard:\n"
       "  mode: block\n",
       false},
      {"credential_guard:\n  a: 1\n  b: 2\n  c: 3\n  d: 4\n  e: 5\ncredential_guard:\n"
       "  mode: block\n",
       true},
      {"  credential_guard:\n    mode: block\n", false},
      {"mode: block\n", false},
      {"credential_guard:\n  mode: block\n: : [ malformed\n", true},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.Write("vorlane.yaml", c.yaml);
    RunResult r = p.Run({"guard", "credential"}, {.stdin_data = kJWT});
    EXPECT_EQ(r.status, c.block ? 2 : 0) << c.yaml;
    EXPECT_EQ(r.err, c.block ? kBlock : kWarn) << c.yaml;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(p.Exists("docs/roadmaps/" + kSignal), !c.block) << c.yaml;
  }
}

TEST(CredentialGuard, RoadmapDirScan) {
  struct Case {
    std::string yaml;
    std::string dir;
  } cases[] = {
      {"roadmap_dir: plans/roadmaps\n", "plans/roadmaps"},
      {"roadmap_dir:\t\"plans/q\"  # comment\r\n", "plans/q"},
      {"roadmap_dir: first\nroadmap_dir: second\n", "first"},
      {"roadmap_dir: ../elsewhere\n", "docs/roadmaps"},
      {"roadmap_dir: /tmp/x\n", "docs/roadmaps"},
      {"roadmap_dir: a/../../b\n", "docs/roadmaps"},
      {"roadmap_dir: a/..\n", "docs/roadmaps"},
      {"roadmap_dir: ..\n", "docs/roadmaps"},
      {"roadmap_dir: ''\n", "docs/roadmaps"},
      {"  roadmap_dir: plans\n", "docs/roadmaps"},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.Write("vorlane.yaml", c.yaml);
    RunResult r = p.Run({"guard", "credential"}, {.stdin_data = kJWT});
    EXPECT_EQ(r.status, 0) << c.yaml;
    EXPECT_EQ(r.err, kWarn) << c.yaml;
    EXPECT_TRUE(std::regex_match(p.Read(c.dir + "/" + kSignal), kSignalLine)) << c.yaml;
  }
}

TEST(CredentialGuard, SymlinkedRoadmapDirIsRefused) {
  TempProject p;
  p.Write("vorlane.yaml", "");
  p.Write("elsewhere/keep", "");
  std::filesystem::create_directories(p.Path("docs"));
  std::filesystem::create_directory_symlink(p.Path("elsewhere"), p.Path("docs/roadmaps"));
  RunResult r = p.Run({"guard", "credential"}, {.stdin_data = kJWT});
  EXPECT_EQ(r.status, 0);
  const std::string target = p.Path("docs/roadmaps/" + kSignal);
  EXPECT_EQ(r.err, kWarn + "vorlane: refusing write to " + target +
                       ": refusing reparse-point path \"" + p.Path("docs/roadmaps") +
                       "\" (mode Lrwxrwxrwx)\n");
  EXPECT_FALSE(p.Exists("elsewhere/" + kSignal));
}

TEST(CredentialGuard, GlobalScope) {
  TempProject p;
  // No configuration: blocked by default, nothing written.
  RunResult none = p.Run({"guard", "credential", "--global"}, {.stdin_data = Call("echo " + kJWT)});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, kBlock);
  EXPECT_EQ(p.Run({"guard", "credential", "--global"}, {.stdin_data = "ls"}).status, 0);

  // Warn: the signal only in an existing docs/roadmaps, whatever roadmap_dir says.
  p.Write("vorlane.yaml", "roadmap_dir: plans\ncredential_guard:\n  mode: warn\n");
  RunResult warn = p.Run({"guard", "credential", "--global"}, {.stdin_data = kJWT});
  EXPECT_EQ(warn.status, 0);
  EXPECT_EQ(warn.err, kWarn);
  EXPECT_FALSE(p.Exists("docs"));
  EXPECT_FALSE(p.Exists("plans"));
  std::filesystem::create_directories(p.Path("docs/roadmaps"));
  EXPECT_EQ(p.Run({"guard", "credential", "--global"}, {.stdin_data = kJWT}).status, 0);
  EXPECT_TRUE(std::regex_match(p.Read("docs/roadmaps/" + kSignal), kSignalLine));
}

TEST(CredentialGuard, ScannedFilesNeverHangTheGuard) {
  TempProject p;
  p.Write("vorlane.yaml", "credential_guard:\n  mode: block\n");
  ASSERT_EQ(::mkfifo(p.Path("pipe").c_str(), 0644), 0);
  // The 1 MiB limit, with the token at the very end.
  std::string fill(1048576 - kJWT.size() - 1, 'x');
  p.Write("under", fill + kJWT);
  p.Write("limit", fill + "x" + kJWT);
  struct Case {
    std::string command;
    int status;
  } cases[] = {
      {"cat pipe", 0},
      {"echo x > pipe", 0},
      {"cat /dev/tty", 0},
      {"cat under", 2},
      {"cat limit", 0},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run({"guard", "credential"},
                        {.stdin_data = R"({"tool_input":{"command":")" + c.command +
                                       R"("},"tool_info":{"cwd":")" + p.dir() + R"("}})",
                         .timeout_ms = kKillAfterMs});
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.err, c.status == 2 ? kBlock : "") << c.command;
  }
  // A vorlane.yaml that is a pipe gives the default mode instead of a hang.
  TempProject q;
  ASSERT_EQ(::mkfifo(q.Path("vorlane.yaml").c_str(), 0644), 0);
  RunResult r = q.Run({"guard", "credential"}, {.stdin_data = kJWT, .timeout_ms = kKillAfterMs});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kWarn);
}

TEST(CredentialGuard, StdinHeldOpenScansWhatArrived) {
  TempProject p;
  p.Write("vorlane.yaml", "credential_guard:\n  mode: block\n");
  RunResult found = p.Run({"guard", "credential"}, {.stdin_data = "partial " + kJWT,
                                                    .hold_stdin = true,
                                                    .timeout_ms = kKillAfterMs});
  EXPECT_EQ(found.status, 2);
  EXPECT_EQ(found.err, kBlock);
  RunResult nothing = p.Run({"guard", "credential", "--global"},
                            {.hold_stdin = true, .timeout_ms = kKillAfterMs});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.err, "");
}

TEST(GuardCommands, RefusalsExitTwo) {
  TempProject p;
  p.Write("vorlane.yaml", "");
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"guard"}, "Error: vorlane guard: requires a subcommand (git-branch or credential)"},
      {{"guard", "status"},
       "Error: vorlane guard: unknown subcommand \"status\" — use `vorlane guard git-branch` or "
       "`vorlane guard credential`"},
      {{"guard", "git-branch", "git", "push"},
       "Error: vorlane guard git-branch: use --command \"<cmd>\" — positional arguments are not "
       "accepted (ADR-2026-10-04 D8)"},
      {{"guard", "credential", "extra"},
       "Error: vorlane guard credential: positional arguments are not accepted (ADR-2026-10-04 "
       "D8)"},
      {{"guard", "credential", "--bogus"}, "Error: unknown flag: --bogus"},
      {{"guard", "git-branch", "--command"}, "Error: flag needs an argument: --command"},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args, {.stdin_data = "git push"});
    EXPECT_EQ(r.status, 2) << c.first_line;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  // The usage text follows only the refusals of the argument checks.
  EXPECT_EQ(p.Run({"guard"}).err,
            "Error: vorlane guard: requires a subcommand (git-branch or credential)\n");
  EXPECT_NE(p.Run({"guard", "status"}).err.find("\nUsage:\n  vorlane guard [flags]\n"),
            std::string::npos);
}

TEST(GuardCommands, Help) {
  TempProject p;
  RunResult r = p.Run({"guard", "credential", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("credential reads a hook payload from stdin, scans for JWT or AWS access "
                        "key\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("  - default mode is \"block\" (vs \"warn\" in project scope)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("      --global   run as global scope guard (no vorlane.yaml required, "
                       "default mode block, fixed docs/roadmaps dir)\n"),
            std::string::npos)
      << r.out;
  RunResult list = p.Run({"help"});
  EXPECT_TRUE(std::regex_search(list.out, std::regex("\n  guard +Hook guards enforced by vorlane\n")))
      << list.out;
}

}  // namespace
}  // namespace vorlane::testing
