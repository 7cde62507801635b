#pragma once
// The home-directory update (`vorlane update harness`): 36 named targets that
// bring the guard scripts, the Claude compatibility skill, the user-level
// guard hook entries of seven harnesses and the user-scope agents and skills
// of the ten harnesses to their current form. It needs no project, reads no
// project configuration and writes nothing outside the home directory.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "update/report.h"

namespace vorlane::update {

/// The ten harness names, in catalog order.
const std::vector<std::string>& harnessNames();

/// The 36 target ids in the order they run: the five fixed ids, then per
/// harness its guard-hook ids and its "-agents" and "-skills" ids.
std::vector<std::string> buildHarnessTargetIDs();

/// buildHarnessTargetIDs, built once.
const std::vector<std::string>& harnessTargetIDs();

/// A catalog target id split into its harness name and kind.
struct CatalogTargetID {
  std::string harness;
  std::string kind;  ///< "agents" or "skills"
};

/// "<harness>-agents" or "<harness>-skills" (longer than the suffix);
/// nothing for any other id ("claude-skill" included).
std::optional<CatalogTargetID> splitHarnessCatalogTargetID(std::string_view id);

/// Runs the selected targets (all when none are requested) in declared
/// order and reports each. Errors, tested in this order and before anything
/// changes: an undeclared requested id (UnknownHarnessTargetError), "resolving
/// home directory: <cause>", "loading integration catalog: <cause>". Every
/// other failure is a target's failed result. The catalog targets' notices
/// about the configured agent models go to `notices`.
Result<UpdateReport> UpdateHarness(const UpdateOptions& options, std::ostream& notices);

}  // namespace vorlane::update
