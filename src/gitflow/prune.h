#pragma once
// `branch prune`: every local branch with a decision (delete, review, keep)
// and its reason, and with apply the deletion of the branches decided as
// integrated into origin/main. The default branch, the current branch and
// branches checked out in a worktree are never deleted.
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "forge/runners.h"

namespace vorlane::gitflow {

/// The collaborators of one prune run; absent optional ones take the
/// defaults below over `git`.
struct PruneDeps {
  forge::GitExec git;
  const forge::GhExec* gh = nullptr;  ///< none: the pull-request signal is off
  std::function<Result<std::vector<std::string>>()> listBranches;
  std::function<std::string()> currentBranch;
  std::function<std::set<std::string>()> worktreeBranches;
  /// Deletes a branch; `force` allows falling back to `git branch -D`.
  std::function<Status(const std::string& branch, bool force)> deleteBranch;
  std::ostream* out = nullptr;
};

/// The report, and with `apply` the deletions. Fails only when origin/main
/// cannot be resolved or the branches cannot be listed.
Status runBranchPrune(bool apply, const PruneDeps& deps);

/// `git branch --format=%(refname:short)`: one name per line, trimmed,
/// blank lines dropped.
Result<std::vector<std::string>> defaultListLocalBranches(const forge::GitExec& git);

/// `git symbolic-ref --quiet --short HEAD`, trimmed; "" on a detached head.
std::string defaultCurrentBranchForPrune(const forge::GitExec& git);

/// The branches checked out in any worktree (`git worktree list
/// --porcelain`); empty when git fails.
std::set<std::string> defaultWorktreeBranches(const forge::GitExec& git);

/// `git branch -d <branch>`; when git refuses and `force` is set, `git
/// branch -D <branch>` and its error.
Status defaultDeleteBranch(const forge::GitExec& git, const std::string& branch, bool force);

}  // namespace vorlane::gitflow
