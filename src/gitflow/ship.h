#pragma once
// `ship` and `push`: the governed delivery of a feature branch. ship
// reviews what is staged, commits it, pushes the branch to origin and opens
// a pull or merge request through the forge's client (or prints where to
// open one); push is the same sequence without the review, the commit and
// the request. Both refuse the default branches and names outside the
// accepted prefixes, and hold feat/fix/refactor branches to the governance
// gate, which no lenient mode or rule severity weakens.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "forge/adapter.h"
#include "forge/runners.h"
#include "validator/result.h"

namespace vorlane::gitflow {

/// The collaborators of one ship or push run. Optional members may be
/// empty: the availability probe, the forge client and the open-request
/// check then take their defaults, and without `gh` the squash-merge
/// advisory uses the content heuristic alone.
struct ShipDeps {
  forge::GitExec git;
  std::function<std::optional<validator::GovernanceViolation>()> checkGovernance;
  config::ProjectConfig cfg;
  std::ostream* out = nullptr;
  std::string configuredForge;
  std::string repoDir = ".";  ///< where forge resolution looks for CI files
  forge::AvailFn avail;
  forge::ForgeCLIExec forgeCLI;  ///< ship only
  std::function<Result<bool>(const std::string& branch, const forge::Adapter&)> checkPROpen;
  forge::GhExec gh;
};

/// What the user asked of one ship run.
struct ShipOptions {
  std::string message;
  bool dryRun = false;
  bool noPR = false;
  std::string forgeOverride;
  bool forceWithLease = false;
};

/// The ship sequence. Every refusal is an error; a failed fetch, forge
/// resolution or client only warns.
Status runShip(const ShipOptions& opts, const ShipDeps& deps);

/// The push sequence: no staged review, no commit, no request, and no
/// doc-only bypass.
Status runPush(bool dryRun, bool forceWithLease, const ShipDeps& deps);

/// The real collaborators for the loaded configuration.
ShipDeps defaultShipDeps(const config::ProjectConfig& cfg, std::ostream& out);

/// True when there is at least one path and every path is under docs/ or
/// vault/ or ends in .md.
bool allDocOnly(const std::vector<std::string>& paths);

}  // namespace vorlane::gitflow
