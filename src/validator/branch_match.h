#pragma once
// Ties a git branch to the roadmaps that govern it by name: the branch's
// slug, which roadmap file names match it, the rule branch_has_wip_roadmap,
// the messages that tell a user what to create when nothing matches, and the
// push and ship gate. The governed branch commands call into this file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "validator/result.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// `text` lowered per code point (simple Unicode mapping), every run of
/// characters other than a-z and 0-9 replaced by one "-", and "-" trimmed
/// from both ends: "feat/Auth_Login Flow" gives "feat-auth-login-flow".
std::string NormalizeBranchSlug(std::string_view text);

/// The part of `branch` after its first "/"; the whole name without one.
std::string branchSlugOf(std::string_view branch);

/// The "-"-separated parts of `slug` that are at least 3 bytes long and not
/// made only of the digits 0-9, in order, repeats kept.
std::vector<std::string> branchRoadmapTokens(std::string_view slug);

/// The content slug of a roadmap file name: a final ".md" (any case)
/// dropped, the rest normalised, then a leading "adr", "req" or "roadmap"
/// part and up to three all-digit parts after it skipped:
/// "ROADMAP-2026-01-15-auth-login.md" gives "auth-login".
std::string roadmapContentSlug(std::string_view name);

/// The roadmap names one matching pass found and every roadmap name it saw.
struct RoadmapSlugMatches {
  std::vector<std::string> matches;  ///< in the order found
  std::vector<std::string> seen;     ///< every "*.md" name listed
};

/// Lists the folders of `first`, then of `second` (an unreadable folder
/// gives no names) and matches each name ending in ".md" against `slug`,
/// which is used as given (callers pass a normalised slug). A name matches
/// when its normalised form (".md" included) contains the slug, or when at
/// least two distinct tokens of the slug are tokens of its content slug. A
/// blank slug matches nothing but every name is still seen. A name in
/// several folders counts once per folder.
RoadmapSlugMatches MatchRoadmapsForBranchSlug(std::string_view slug,
                                              const std::vector<std::string>& first,
                                              const std::vector<std::string>& second);

/// Whether a slug matched any roadmap, and every roadmap name seen.
struct RoadmapSlugMatch {
  bool matched = false;
  std::vector<std::string> seen;
};

/// MatchRoadmapsForBranchSlug reduced to whether anything matched.
RoadmapSlugMatch BranchSlugMatchesRoadmap(std::string_view slug,
                                          const std::vector<std::string>& first,
                                          const std::vector<std::string>& second);

/// True when `branch` starts with "feat/", "fix/" or "refactor/" (case
/// matters): the branches a roadmap in progress must govern.
bool isGovernedBranch(std::string_view branch);

/// The branch being validated: VORLANE_BRANCH (trimmed) when not blank;
/// otherwise, inside a git work tree only, `git symbolic-ref --short HEAD`,
/// and on a detached head the first non-blank of GITHUB_HEAD_REF,
/// CI_COMMIT_REF_NAME and GITHUB_REF_NAME. "" when none is known; never
/// fails.
std::string currentBranchName();

/// For a new branch whose wip folders hold roadmaps but none matching: the
/// no-match message with the names `available` in wip, then, when
/// `doneMatches` is not empty, a newline and doneMatchesHint.
std::string BranchNoMatchingRoadmapMessageForCreation(std::string_view branch,
                                                      const std::vector<std::string>& available,
                                                      const std::vector<std::string>& doneMatches);

/// For a new branch whose wip folders hold no roadmap: what to create (the
/// REQ and roadmap creation lines of `cfg`), then, when `doneMatches` is not
/// empty, a newline and doneMatchesHint.
std::string BranchGovernanceOrientationForCreation(std::string_view branch,
                                                   const std::vector<std::string>& doneMatches,
                                                   const config::ProjectConfig& cfg);

/// For an existing branch with roadmaps in wip, blocked or done but none
/// matching: the no-match message listing `available`.
std::string BranchNoMatchingRoadmapMessageForExisting(std::string_view branch,
                                                      const std::vector<std::string>& available);

/// For an existing branch when wip, blocked and done hold no roadmap: what
/// to create (the REQ and roadmap creation lines of `cfg`).
std::string BranchGovernanceOrientationForExisting(std::string_view branch,
                                                   const config::ProjectConfig& cfg);

/// The hint that concluded roadmaps in done with similar names do not
/// govern a new branch; "" when `doneMatches` is empty.
std::string doneMatchesHint(const std::vector<std::string>& doneMatches);

/// The rule branch_has_wip_roadmap for `branch` under `cfg`: nothing for a
/// branch that is not governed; otherwise one violation when no roadmap
/// governs it (ResolveBranchRoadmapForExisting), and the resolution's
/// warnings. validateBranchHasWIPRoadmap (checks.h) is this for
/// currentBranchName().
FindingLists branchHasWIPRoadmapFindings(std::string_view branch,
                                         const config::ProjectConfig& cfg);

/// The push and ship gate: the findings of branch_has_wip_roadmap and of
/// wip_has_req, whatever their configured severities, the baseline or
/// lenient mode. None when both rules found nothing; otherwise `Missing` is
/// the branch violations followed by the wip_has_req findings and
/// `Warnings` the branch warnings. Never fails.
std::optional<GovernanceViolation> CheckShipGovernance(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
