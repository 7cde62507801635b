/*
 * Defines `commit`, which delegates to gitflow. With --suggest it prints the text from
 * buildSuggestedMessage and stops. Otherwise it requires a message that is not blank and passes it
 * to runCommit, with deps bound to the command's output. The framework's error and usage printing
 * are silenced, so gitflow's Status carries the whole report.
 */
#include "gitflow/commit.h"

#include <ostream>

#include "base/text.h"
#include "commands/commands.h"

namespace vorlane::commands {

namespace {

constexpr const char* kCommitLong =
    "Commit the staged changes with 'git commit', blocking the commit before it\n"
    "happens when governance is missing:\n"
    "\n"
    "  1. Never on the default branch (main or master).\n"
    "  2. On feat/, fix/ and refactor/ branches only when a roadmap governs the\n"
    "     branch: a written branch link, or a roadmap whose name matches the branch\n"
    "     slug in wip/, blocked/ or done/.\n"
    "  3. Other branches commit after a notice.\n"
    "  4. git's own output and exit status pass through.\n"
    "\n"
    "--suggest prints a heuristic Conventional Commits skeleton built from the\n"
    "staged file list and never commits.\n"
    "\n"
    "commit is the first step of the composition: 'vorlane commit -m' commits,\n"
    "'vorlane push' pushes, 'vorlane ship -m' commits, pushes and opens the PR/MR.\n"
    "\n"
    "When no roadmap governs the branch, create the missing artifacts first:\n"
    "  vorlane req new \"title\"          (by_agent projects: --agent <agent>)\n"
    "  vorlane roadmap new \"title\"      (by_agent projects: --agent <agent>)\n"
    "  vorlane roadmap move <name> wip";

}  // namespace

std::unique_ptr<cli::Command> newCommitCmd() {
  auto c = cli::NewCommand(
      "commit", "Commit staged changes, gated on governance for feat/fix/refactor branches");
  c->long_text = kCommitLong;
  c->flags.String("message", 'm', "", "Commit message (required)");
  c->flags.Bool("suggest", 0, false,
                "Print a heuristic Conventional Commits message skeleton from staged files and "
                "exit without committing (ignores -m)");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    cmd.silence_errors = true;
    cmd.silence_usage = true;
    gitflow::CommitDeps deps = gitflow::defaultCommitDeps(cmd.Out());
    // --suggest is checked before the message, so -m is ignored and nothing is committed.
    if (cmd.GetBool("suggest")) {
      VORLANE_TRY(text, gitflow::buildSuggestedMessage(deps));
      cmd.Out() << text << "\n";
      return Status::Ok();
    }
    const std::string& message = cmd.GetString("message");
    // Only this check uses the trimmed text. runCommit receives the message exactly as given, so a
    // blank message is refused but leading or trailing spaces in a real one are kept.
    if (text::TrimSpace(message).empty())
      return MakeError(
          "commit message is required — use -m:\n  vorlane commit -m \"feat(<scope>): "
          "<description>\"");
    return gitflow::runCommit(message, deps);
  };
  return c;
}

}  // namespace vorlane::commands
