#pragma once
// `branch new <type>/<slug>`: a git branch created only when governance
// allows it. feat, fix and refactor need a roadmap in wip whose name
// matches the slug; chore and docs pass without looking. The link from the
// new branch to its roadmap is recorded after the checkout.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/branch_match.h"

namespace vorlane::gitflow {

/// A parsed `<type>/<slug>`.
struct BranchSpec {
  std::string type;
  std::string slug;  ///< as given, possibly with further "/"
  std::string name() const { return type + "/" + slug; }
};

/// Splits `arg` at its first "/". The type must be feat, fix, refactor,
/// chore or docs (case matters) and the slug not blank.
Result<BranchSpec> parseBranchSpec(std::string_view arg);

/// True for feat, fix and refactor: the types that need a roadmap in wip.
bool isGovernedBranchType(std::string_view type);

/// The collaborators of `branch new`.
struct BranchNewDeps {
  std::function<Result<config::ProjectConfig>()> loadConfig;
  std::function<std::vector<std::string>(const config::ProjectConfig&)> wipDirs;
  std::function<std::vector<std::string>(const config::ProjectConfig&)> doneDirs;
  /// Whether a roadmap in the folders matches the slug, and every name seen.
  std::function<validator::RoadmapSlugMatch(const std::string& slug,
                                            const std::vector<std::string>& dirs)>
      wipMatcher;
  /// The roadmaps of the folders matching the slug (optional).
  std::function<std::vector<std::string>(const std::string& slug,
                                         const std::vector<std::string>& dirs)>
      doneMatcher;
  std::function<Status(const std::string& branch)> checkout;
  /// Records the branch's roadmap link (optional).
  std::function<Status(const std::string& branch, const config::ProjectConfig&)> recordLink;
  std::ostream* out = nullptr;
};

/// Creates the branch named by `arg`, or reports why governance blocks it.
/// With `dryRun` only says what would happen.
Status runBranchNew(std::string_view arg, bool dryRun, const BranchNewDeps& deps);

/// The real collaborators.
BranchNewDeps defaultBranchNewDeps(std::ostream& out);

/// `git checkout -b <branch>` on the terminal; git's failure ends the
/// command with git's status.
Status defaultGitCheckout(const std::string& branch);

}  // namespace vorlane::gitflow
