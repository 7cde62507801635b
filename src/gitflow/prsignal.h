#pragma once
// The pull-request signal: one snapshot of the repository's pull requests
// on GitHub per run, turned into a decision for a branch (an open request
// keeps it, a merged request that contains it deletes it, a closed one asks
// for review), with the content heuristic deciding where the requests say
// nothing. Failing to obtain the snapshot only switches the signal off.
#include <optional>
#include <string>
#include <vector>

#include "forge/resolve.h"
#include "forge/runners.h"
#include "gitflow/decision.h"

namespace vorlane::gitflow {

/// The most requests one snapshot asks for; an answer of exactly this many
/// may be cut short, so it switches the signal off.
inline constexpr int kPRLimit = 3000;

/// One pull request as `gh pr list --json` gives it.
struct ForgePR {
  int64_t number = 0;
  std::string state;  ///< "OPEN", "CLOSED", "MERGED"; others ignored
  std::string headRefName;
  std::string headRefOid;
  std::string baseRefName;
  bool isCrossRepository = false;   ///< from a fork: ignored
  std::string headRepositoryOwner;  ///< the owner's login (not used)
};

/// The requests of one run, in the client's order.
using PRSnapshot = std::vector<ForgePR>;

/// The snapshot, or the cause why there is none.
struct PRQuery {
  std::optional<PRSnapshot> snapshot;
  std::string cause;  ///< set exactly when there is no snapshot
};

/// Asks `gh pr list` for every request of origin's GitHub repository. No
/// client, an origin that is unreadable, unrecognised or not on GitHub, a
/// failing or undecodable answer, or one of kPRLimit entries gives a cause.
PRQuery queryForgePRs(const forge::GitExec& git, const forge::GhExec* gh);

/// Decides `ref` (what git inspects) for the branch `head` (what requests
/// are matched on): an open request, then merged requests into main, then a
/// closed request, then the content heuristic when `upstream` is set (the
/// branch was pushed once), else no_pr_never_pushed. Without a snapshot the
/// content heuristic alone.
BranchDecision evaluateBranchWithForge(const std::string& ref, const std::string& head,
                                       const std::string& upstream,
                                       const std::optional<PRSnapshot>& snapshot,
                                       const forge::GitExec& git);

/// The host (lower case, port dropped) and "owner/repo" of a git@, ssh://,
/// https:// or http:// remote URL; both empty when unrecognised.
struct HostOwnerRepo {
  std::string host;
  std::string ownerRepo;
};
HostOwnerRepo parseHostOwnerRepo(std::string_view url);

/// The upstream of local branch `branch` in short form ("origin/feat/x"),
/// or "" when it has none or git fails.
std::string upstreamFor(const std::string& branch, const forge::GitExec& git);

/// True when `error` is git's silent "no" (exit status 1, nothing on
/// standard error), as `git merge-base --is-ancestor` answers.
bool isNotAncestorError(const forge::ExecResult& result);

}  // namespace vorlane::gitflow
