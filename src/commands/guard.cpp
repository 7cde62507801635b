/*
 * Builds the `guard` command tree used as tool-call hooks: a parent that only rejects direct use,
 * plus two subcommands, git-branch and credential. Each subcommand refuses positional words
 * through refuseArgs with a usage-kind error. Each passes kIdleLimit to its guard function and
 * ends the process through finish with the status that function returns, so its run function never
 * returns normally. git-branch takes the command from --command, and credential switches to its
 * global variant with --global.
 */
#include <cstdlib>
#include <iostream>

#include "base/text.h"
#include "commands/commands.h"
#include "guard/credential.h"
#include "guard/gitbranch.h"

namespace vorlane::commands {

namespace {

// How long a guard waits for more of its payload before it stops reading.
constexpr std::chrono::milliseconds kIdleLimit{2000};

constexpr const char* kGuardLong =
    "Guard commands are designed to be installed as pre-tool-use hooks.\n"
    "They read the tool invocation from stdin (JSON payload), extract the command,\n"
    "and deny operations that are blocked by vorlane governance rules.\n"
    "\n"
    "Denied commands exit with code 2 (ADR-2026-10-04 D7).";

constexpr const char* kGitBranchLong =
    "git-branch reads a hook payload from stdin, extracts the command, and\n"
    "denies git operations that bypass vorlane governance (commit, push, checkout -b,\n"
    "switch -c, branch <name>, stash, reset --hard, clean -f, etc.).\n"
    "\n"
    "Install as a pre-tool-use hook (see docs/cli-parity.md for the hook line).\n"
    "\n"
    "Allowed  → exit 0 (nothing printed)\n"
    "Denied   → exit 2, JSON to stdout, reason to stderr\n"
    "No-op    → exit 0 (outside a vorlane project, or no command found)\n"
    "\n"
    "Positional arguments are not accepted; pass the command via --command.";

constexpr const char* kCredentialLong =
    "credential reads a hook payload from stdin, scans for JWT or AWS access key\n"
    "patterns, and either blocks (exit 2) or emits a warning (exit 0 with attention signal)\n"
    "depending on credential_guard.mode in vorlane.yaml.\n"
    "\n"
    "Install as a pre-tool-use or post-tool-use hook (see docs/cli-parity.md).\n"
    "\n"
    "Allowed/warn  → exit 0 (nothing printed on stdout)\n"
    "Blocked       → exit 2, message to stderr\n"
    "No-op         → exit 0 (no credential found; project scope: also outside a vorlane project)\n"
    "\n"
    "Use --global for the global scope variant:\n"
    "  - runs in any directory (no vorlane.yaml required)\n"
    "  - default mode is \"block\" (vs \"warn\" in project scope)\n"
    "  - writes attention JSON only to docs/roadmaps if that directory already exists\n"
    "\n"
    "Positional arguments are not accepted.";

// A refusal of the guard commands' own argument checks; the shell prints it
// and, as for every error under `guard`, exits with status 2.
Error guardError(std::string msg) { return MakeError(std::move(msg), ErrorKind::kUsage); }

// Refuses any positional argument with `msg` (computed from the first one).
cli::RunFunc refuseArgs(std::string (*msg)(const std::string& first)) {
  // Only the first argument is looked at, so a message built from it names that word alone, e.g.
  // `vorlane guard foo bar` mentions only foo.
  return [msg](cli::Command&, const cli::Args& args) -> Status {
    if (!args.empty()) return guardError(msg(args[0]));
    return Status::Ok();
  };
}

// A guard's verdict ends the process at once with its status (the hook
// protocol reads nothing else). Nothing is torn down: a payload reader may
// still be blocked in its read, and a hook runs on every tool call.
[[noreturn]] void finish(int status) {
  // std::_Exit runs no destructors or atexit handlers, so std::cout and std::cerr are flushed by
  // hand before it.
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

std::unique_ptr<cli::Command> newGuardGitBranchCmd() {
  auto c = cli::NewCommand("git-branch", "Guard that blocks raw git branch/commit/push operations");
  c->long_text = kGitBranchLong;
  c->flags.String("command", 0, "", "command to guard (bypasses stdin)");
  c->args_check = refuseArgs([](const std::string&) -> std::string {
    return "vorlane guard git-branch: use --command \"<cmd>\" — positional arguments are not "
           "accepted (ADR-2026-10-04 D8)";
  });
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // An unset variable reads as an empty string, so the guard cannot tell it apart from one set
    // to empty.
    auto env = [](const std::string& name) -> std::string {
      const char* v = std::getenv(name.c_str());
      return v != nullptr ? v : "";
    };
    // The --command value is passed even when empty; per the help text a non-empty value bypasses
    // reading stdin.
    finish(guard::RunGitBranch(0, kIdleLimit, cmd.GetString("command"), env, cmd.Out(),
                               cmd.Err()));
  };
  return c;
}

std::unique_ptr<cli::Command> newGuardCredentialCmd() {
  auto c = cli::NewCommand("credential", "Guard that blocks credential patterns in tool payloads");
  c->long_text = kCredentialLong;
  c->flags.Bool("global", 0, false,
                "run as global scope guard (no vorlane.yaml required, default mode block, fixed "
                "docs/roadmaps dir)");
  c->args_check = refuseArgs([](const std::string&) -> std::string {
    return "vorlane guard credential: positional arguments are not accepted (ADR-2026-10-04 D8)";
  });
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // With --global the global entry point ends the process, so the project-scope call below runs
    // only without that flag.
    if (cmd.GetBool("global")) finish(guard::RunCredentialGlobal(0, kIdleLimit, cmd.Out(), cmd.Err()));
    finish(guard::RunCredential(0, kIdleLimit, cmd.Out(), cmd.Err()));
  };
  return c;
}

}  // namespace

std::unique_ptr<cli::Command> newGuardCmd() {
  auto c = cli::NewCommand("guard", "Hook guards enforced by vorlane");
  c->long_text = kGuardLong;
  // Any word after `guard` that is not a known subcommand becomes a usage error that names it.
  c->args_check = refuseArgs([](const std::string& first) -> std::string {
    return "vorlane guard: unknown subcommand " + text::Quote(first) +
           " — use `vorlane guard git-branch` or `vorlane guard credential`";
  });
  // Running `guard` with no subcommand is still a usage error, reported through the same path as
  // the argument refusals.
  c->run = [](cli::Command&, const cli::Args&) -> Status {
    return guardError("vorlane guard: requires a subcommand (git-branch or credential)");
  };
  c->Add(newGuardGitBranchCmd());
  c->Add(newGuardCredentialCmd());
  return c;
}

}  // namespace vorlane::commands
