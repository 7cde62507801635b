/*
 * Defines `audit-surface <ref>`. It finds the top of the current git work tree, checks that the
 * ref resolves to a commit there, and only then hands the ref, the optional --base and the root to
 * RunAuditSurface. The report is printed as text or, with --json, as JSON followed by a newline.
 * Either check failing returns a wrapped error before any report is built.
 */
#include <ostream>

#include "auditsurface/audit.h"
#include "base/runenv.h"
#include "base/text.h"
#include "commands/commands.h"
#include "git/git.h"

namespace vorlane::commands {

namespace {

constexpr const char* kAuditSurfaceLong =
    "vorlane audit-surface reads a git ref's hook wiring and instruction files\n"
    "directly from the git object database — no checkout, no worktree modification.\n"
    "This lets the maintainer audit a PR ref BEFORE making it part of the local tree,\n"
    "closing the window from \"checkout → first agent tool use\" to zero.\n"
    "\n"
    "The report covers:\n"
    "  · hook wiring in all 8 project-scope agent runtimes (claude, codex, gemini,\n"
    "    copilot, cursor, kiro, windsurf, amazonq) — always scanned; absence is\n"
    "    information, not an exclusion\n"
    "  · the (trigger, matcher, script-path, script-digest) tuple for each hook\n"
    "    entry — any component changing is a surface change (AC14)\n"
    "  · instruction files (CLAUDE.md, AGENTS.md, slash commands) — labelled\n"
    "    distinct from shell scripts because they instruct, not execute (AC15)\n"
    "  · lifecycle hooks (npm preinstall/postinstall/prepare, .husky/pre-commit)\n"
    "\n"
    "The command NEVER judges whether a script is hostile. It names what executes;\n"
    "the maintainer decides whether it is safe.\n"
    "\n"
    "Example:\n"
    "  git fetch origin pull/42/head\n"
    "  vorlane audit-surface FETCH_HEAD";

/// The top directory of the work tree that holds the working directory.
Result<std::string> findGitRoot() {
  // Every failure, including one from reading the working directory, is reported under the same
  // "not inside a git repository" context with the cause attached.
  auto fail = [](Error cause) {
    return Wrap("audit-surface: not inside a git repository", std::move(cause));
  };
  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return fail(std::move(wd).take_error());
  Result<std::string> out = git::Output(*wd, {"rev-parse", "--show-toplevel"});
  if (!out.ok()) return fail(std::move(out).take_error());
  std::string top = std::move(*out);
  while (!top.empty() && top.back() == '\n') top.pop_back();
  return top;
}

/// Ok when `ref` names a commit in the repository at `root`.
Status validateRef(const std::string& ref, const std::string& root) {
  // Appending ^{commit} peels the ref, so a tag pointing at a commit passes while a ref naming a
  // tree or blob fails.
  Result<process::Output> run = git::Run(root, {"rev-parse", "--verify", ref + "^{commit}"});
  Error cause;
  // There are three outcomes: git could not be run, and its error becomes the cause; git exited 0,
  // which is success; or git refused, and its trimmed stderr becomes the cause.
  if (!run.ok()) {
    cause = std::move(run).take_error();
  } else if (run->exit_code == 0) {
    return Status::Ok();
  } else {
    std::string said = text::TrimSpace(run->err);
    // git always says why; should it not, the exit status stands in.
    cause = MakeError(!said.empty() ? said : "exit status " + std::to_string(run->exit_code));
  }
  return Wrap("audit-surface: ref " + text::Quote(ref) + " does not resolve", std::move(cause));
}

}  // namespace

std::unique_ptr<cli::Command> newAuditSurfaceCmd() {
  auto c = cli::NewCommand("audit-surface <ref>",
                           "Report the executable surface of a git ref without checking it out");
  c->long_text = kAuditSurfaceLong;
  c->args_check = cli::ExactArgs(1);
  c->flags.Bool("json", 0, false, "Emit report as JSON instead of text");
  c->flags.String("base", 0, "", "Base ref for Makefile/CI diff (optional; e.g. HEAD, main)");
  c->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    const std::string& ref = args[0];
    VORLANE_TRY(root, findGitRoot());
    // A ref that does not resolve stops the command here, before RunAuditSurface is called.
    if (Status st = validateRef(ref, root); !st.ok()) return st;
    auditsurface::Report report = auditsurface::RunAuditSurface(ref, cmd.GetString("base"), root);
    if (cmd.GetBool("json"))
      cmd.Out() << auditsurface::FormatJSON(report) << "\n";
    else
      cmd.Out() << auditsurface::FormatText(report);
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
