/*
 * Defines `branch` with two subcommands, `new` and `prune`. Each one silences the framework's
 * error and usage printing, builds the dependency set gitflow takes (output stream, and for prune
 * the git and gh executors), and returns gitflow's Status as the command's result. The help texts
 * describe the checks each subcommand applies.
 */
#include <ostream>

#include "commands/commands.h"
#include "forge/runners.h"
#include "gitflow/branch_new.h"
#include "gitflow/prune.h"

namespace vorlane::commands {

namespace {

constexpr const char* kBranchNewLong =
    "Create a governed git branch <type>/<slug>.\n"
    "\n"
    "  1. The type must be one of feat, fix, refactor, chore, docs.\n"
    "  2. feat/fix/refactor branches need a roadmap in wip/ whose name matches the\n"
    "     slug, by the same matching rule that 'vorlane validate' applies to\n"
    "     branch_has_wip_roadmap; chore/docs branches skip this gate.\n"
    "  3. With a match (or for chore/docs) it runs 'git checkout -b <type>/<slug>',\n"
    "     passing git's output and exit status through.\n"
    "  4. For feat/fix/refactor it records the branch↔roadmap link when exactly one\n"
    "     wip roadmap matches.\n"
    "\n"
    "When no roadmap matches, create the missing artifacts first:\n"
    "  vorlane req new \"title\"          (by_agent projects: --agent <agent>)\n"
    "  vorlane roadmap new \"title\"      (by_agent projects: --agent <agent>)\n"
    "  vorlane roadmap move <name> wip";

constexpr const char* kBranchPruneLong =
    "Report every local branch with a decision (delete, review or keep) and, with\n"
    "--apply, delete the branches already integrated into origin/main.\n"
    "\n"
    "It first runs 'git fetch origin --prune' (best effort: on failure it warns and\n"
    "evaluates with the local data) and refuses to evaluate anything when\n"
    "origin/main does not resolve.\n"
    "\n"
    "Because work is squash-merged, integration is decided by content, not by\n"
    "ancestry: (1) the merge base of origin/main and the branch; (2) the files the\n"
    "branch touched since then; (3) which of those files still differ from\n"
    "origin/main. No touched file, or none still differing, means integrated; only\n"
    "documentation or configuration files still differing asks for review. On\n"
    "GitHub, the repository's pull requests (through gh) decide first when\n"
    "available.\n"
    "\n"
    "main, the current branch and branches checked out in a worktree are never\n"
    "pruned. Without --apply nothing is deleted (dry run). With --apply each\n"
    "branch is deleted with 'git branch -d', falling back to 'git branch -D' only\n"
    "for branches whose work is known to be on origin/main.";

// The whole "<type>/<slug>" argument goes to runBranchNew unsplit, along with the --dry-run flag.
Status runNew(cli::Command& cmd, const cli::Args& args) {
  cmd.silence_errors = true;
  cmd.silence_usage = true;
  gitflow::BranchNewDeps deps = gitflow::defaultBranchNewDeps(cmd.Out());
  return gitflow::runBranchNew(args[0], cmd.GetBool("dry-run"), deps);
}

Status runPrune(cli::Command& cmd, const cli::Args&) {
  cmd.silence_errors = true;
  cmd.silence_usage = true;
  // deps.gh holds a pointer, so the executor lives in a function-local static: it is built on the
  // first call and stays valid for as long as deps may use it.
  static const forge::GhExec gh = forge::defaultGhExec;
  gitflow::PruneDeps deps;
  deps.git = forge::defaultGitExec;
  deps.gh = &gh;
  // deps.out points at the command's own stream, which stays alive for the runBranchPrune call.
  deps.out = &cmd.Out();
  // Without --apply, runBranchPrune receives false.
  return gitflow::runBranchPrune(cmd.GetBool("apply"), deps);
}

}  // namespace

std::unique_ptr<cli::Command> newBranchCmd() {
  auto c = cli::NewCommand("branch", "Manage governed feature branches");

  auto create = cli::NewCommand(
      "new <type>/<slug>",
      "Create a feat/fix/refactor/chore/docs branch; feat/fix/refactor gated on a matching REQ + "
      "roadmap already in wip/");
  create->long_text = kBranchNewLong;
  create->args_check = cli::ExactArgs(1);
  create->flags.Bool(
      "dry-run", 0, false,
      "Report whether the branch would be created or blocked, without executing git");
  // runNew and runPrune are plain functions that match the run signature, so they are assigned
  // directly instead of through lambdas.
  create->run = runNew;
  c->Add(std::move(create));

  auto prune = cli::NewCommand(
      "prune",
      "Report (and, with --apply, delete) local branches already integrated into origin/main");
  prune->long_text = kBranchPruneLong;
  prune->args_check = cli::NoArgs();
  prune->flags.Bool("apply", 0, false,
                    "Actually delete branches decided as integrated (default: report only, delete "
                    "nothing)");
  prune->run = runPrune;
  c->Add(std::move(prune));
  return c;
}

}  // namespace vorlane::commands
