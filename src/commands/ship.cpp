/*
 * Builds the `ship` command. Its handler loads the project configuration, copies each flag into
 * one field of gitflow::ShipOptions, and passes the options to gitflow::runShip together with
 * default dependencies bound to the configuration and the output stream; runShip carries out the
 * sequence the long help describes.
 */
#include "gitflow/ship.h"

#include <ostream>

#include "commands/commands.h"
#include "config/config.h"

namespace vorlane::commands {

namespace {

// Long help attached to `ship`; the gates it names are enforced inside runShip, and this file
// passes the flags through without checking them.
constexpr const char* kShipLong =
    "vorlane ship runs a governed delivery sequence:\n"
    "\n"
    "  1. Validates the branch name: it must match feat|fix|refactor|chore|docs/<slug>.\n"
    "  2. Validates governance: REQ + roadmap in wip/ for feat/fix/refactor branches.\n"
    "     This is a hard gate, not affected by lenient mode or per-rule severity;\n"
    "     chore/docs branches skip it, as 'vorlane commit' does.\n"
    "  3. Detects pending squash-merges in other branches (advisory only).\n"
    "  4. Reviews what is staged (git status --short, git diff --cached --stat).\n"
    "  5. Commits; -m is required unless nothing is staged and --force-with-lease is set.\n"
    "  6. Pushes to origin, adding -u when no upstream is configured.\n"
    "  7. Opens the PR/MR through the resolved forge CLI, or prints the URL when the\n"
    "     CLI is absent.\n"
    "\n"
    "Stage your files explicitly (git add <file>...): ship never runs 'git add .' or\n"
    "'git add -A'.\n"
    "\n"
    "--force-with-lease is for the post-rebase case in which a plain push is\n"
    "rejected. It runs only when the branch already has an open PR/MR, verified\n"
    "through the resolved forge CLI; the safe path is to open the PR first. With\n"
    "nothing staged it pushes the existing commits without requiring -m.";

}  // namespace

std::unique_ptr<cli::Command> newShipCmd() {
  auto c = cli::NewCommand("ship",
                           "Governed git commit + push for feat/fix/refactor/chore/docs branches");
  c->long_text = kShipLong;
  // The message is not checked here; an empty string reaches runShip as is.
  c->flags.String("message", 'm', "", "Commit message (Conventional Commits format required)");
  c->flags.Bool("dry-run", 0, false, "Print what would be done without executing write commands");
  c->flags.Bool("no-pr", 0, false, "Skip PR/MR creation after push");
  c->flags.String("forge", 0, "", "Override forge detection (github, gitlab, bitbucket, azure)");
  c->flags.Bool("force-with-lease", 0, false,
                "Governed force-push (git push --force-with-lease); requires an open PR/MR on this "
                "branch");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // Usage text is silenced first, so a refused gate prints only its error.
    cmd.silence_usage = true;
    // A failed configuration load returns before any git command runs.
    VORLANE_TRY(cfg, config::Load());
    gitflow::ShipOptions opts;
    opts.message = cmd.GetString("message");
    opts.dryRun = cmd.GetBool("dry-run");
    opts.noPR = cmd.GetBool("no-pr");
    opts.forgeOverride = cmd.GetString("forge");
    // Only the flag is passed; whether the branch has an open PR/MR is decided inside runShip.
    opts.forceWithLease = cmd.GetBool("force-with-lease");
    return gitflow::runShip(opts, gitflow::defaultShipDeps(cfg, cmd.Out()));
  };
  return c;
}

}  // namespace vorlane::commands
