#pragma once
// The decision on one local branch: whether it may be deleted, needs a
// human look, or must be kept, and why. Made by the content heuristic and
// the pull-request signal; read by `branch prune` and by the squash-merge
// advisory of `push` and `ship`.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::gitflow {

/// The reference every integration question is asked against.
inline constexpr std::string_view kPruneBase = "origin/main";

/// One decision.
struct BranchDecision {
  std::string branch;                ///< the branch or ref evaluated
  std::string code;                  ///< "no_own_work", "open_pr", …
  std::string reason;                ///< what the report prints
  std::vector<std::string> touched;  ///< paths changed since the merge base (heuristic), sorted
  std::vector<std::string> pending;  ///< touched paths still differing from origin/main, sorted
};

/// What `branch prune` does with a decision code: "delete" (no_own_work,
/// content_identical, merged_pr), "review" (review_doc_config, closed_pr,
/// merged_head_absent) or "keep".
std::string actionFor(std::string_view code);

}  // namespace vorlane::gitflow
