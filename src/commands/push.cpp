/*
 * Registers the `push` command for commits that already exist. Its long help describes the
 * governed flow. Run loads the config and builds the default ship dependencies on the command's
 * output stream. It then clears the forge CLI and passes the --dry-run and --force-with-lease
 * flags to gitflow::runPush.
 */
#include <ostream>

#include "commands/commands.h"
#include "config/config.h"
#include "gitflow/ship.h"

namespace vorlane::commands {

namespace {

// This is help text only. None of the listed steps run in this file, so the text must be kept in
// line with runPush by hand.
constexpr const char* kPushLong =
    "vorlane push pushes already-created commits without committing and without opening a PR/MR.\n"
    "\n"
    "  1. Validates the branch name: it must match feat|fix|refactor|chore|docs/<slug>.\n"
    "  2. Validates governance: REQ + roadmap in wip/ for feat/fix/refactor branches.\n"
    "     This is a hard gate, not affected by lenient mode or per-rule severity;\n"
    "     chore/docs branches skip it, as 'vorlane commit' does.\n"
    "  3. Detects pending squash-merges in other branches (advisory only).\n"
    "  4. Pushes to origin, adding -u when no upstream is configured.\n"
    "\n"
    "push never commits and never opens a PR/MR. It does not accept -m: when nothing\n"
    "is committed yet, run 'vorlane commit -m' first.\n"
    "\n"
    "Compositional vocabulary:\n"
    "  vorlane commit -m \"...\"   commits\n"
    "  vorlane push              pushes\n"
    "  vorlane ship -m \"...\"     commit + push + PR (composition)\n"
    "\n"
    "--force-with-lease is for the post-rebase case in which a plain push is\n"
    "rejected. It runs only when the branch already has an open PR/MR, verified\n"
    "through the resolved forge CLI; the safe path is to open the PR first.";

}  // namespace

std::unique_ptr<cli::Command> newPushCmd() {
  auto c = cli::NewCommand("push", "Governed git push for commits already created");
  c->long_text = kPushLong;
  // Both flags default to false and are read only inside run.
  c->flags.Bool("dry-run", 0, false, "Print what would be done without executing write commands");
  c->flags.Bool("force-with-lease", 0, false,
                "Governed force-push (git push --force-with-lease); requires an open PR/MR on this "
                "branch");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // This is set once run starts, so errors returned from here on are not followed by usage help.
    cmd.silence_usage = true;
    VORLANE_TRY(cfg, config::Load());
    gitflow::ShipDeps deps = gitflow::defaultShipDeps(cfg, cmd.Out());
    deps.forgeCLI = nullptr;  // push opens no request
    return gitflow::runPush(cmd.GetBool("dry-run"), cmd.GetBool("force-with-lease"), deps);
  };
  return c;
}

}  // namespace vorlane::commands
