#pragma once
// Doctor findings: one problem a doctor found and the command that repairs
// it. The artifact doctor here compares every catalog destination of both
// scopes with the installer's manifests; the remote and scaffold doctors
// build findings of the same type, and `doctor` prints them all.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/claim.h"
#include "integrations/installer.h"
#include "integrations/models.h"
#include "integrations/plans.h"

namespace vorlane::integrations {

/// The kind of a finding, a text.
using DoctorFindingKind = std::string;

// Artifact doctor.
inline constexpr std::string_view kFindingUnregisteredWrite = "unregistered-write";
inline constexpr std::string_view kFindingHandModified = "hand-modified";
inline constexpr std::string_view kFindingUnknownContent = "unknown-content";
// Scaffold doctor.
inline constexpr std::string_view kFindingScaffoldDivergent = "scaffold-divergent";
inline constexpr std::string_view kFindingScaffoldMissing = "scaffold-missing";
inline constexpr std::string_view kFindingScaffoldWrongMode = "scaffold-wrong-mode";
inline constexpr std::string_view kFindingScaffoldWorkflowDuplicated =
    "scaffold-workflow-duplicated";
// Remote doctor.
inline constexpr std::string_view kFindingRequiredStatusChecksMissing =
    "required-status-checks-missing";
inline constexpr std::string_view kFindingEnforceAdminsDisabled = "enforce-admins-disabled";
inline constexpr std::string_view kFindingHooksPathNeutralized = "hooks-path-neutralized";
inline constexpr std::string_view kFindingNotEvaluated = "not-evaluated";

/// One finding. In JSON, in this order: "finding", "claim", "destination",
/// "remedy". Findings that are not about a catalog artifact leave the claim
/// empty.
struct DoctorFinding {
  DoctorFindingKind FindingKind;
  integrations::Claim Claim;
  std::string Destination;  ///< what the finding is about (an absolute path for artifacts)
  std::string Remedy;       ///< how to repair it
  bool operator==(const DoctorFinding&) const = default;
};

/// `f` as a JSON object with its members in their fixed order.
nlohmann::ordered_json DoctorFindingJSON(const DoctorFinding& f);

/// Every catalog item of both kinds, in every surface that installs the kind
/// and in both scopes, inspected against the manifests and classified. Writes
/// nothing. Errors of planning and inspection, as they are.
Result<std::vector<DoctorFinding>> RunDoctor(const Catalog& catalog, const Manager& manager,
                                             const AgentModels& agent_models,
                                             const identity::IdentityConfig& identity);

/// The plans of every item of `kind` for each target and surface whose
/// capability for the kind is supported (legacy included) and that has an
/// install path in `scope`.
Result<std::vector<PlannedArtifact>> doctorPlansForScope(const Catalog& catalog,
                                                         std::string_view kind,
                                                         std::string_view scope,
                                                         const identity::IdentityConfig& identity,
                                                         const std::string& project_root,
                                                         const AgentModels& agent_models);

/// At most one finding per plan and its inspection (paired by index), sorted
/// by destination, then claim kind, item, target, surface, scope and finding
/// kind: a file at a destination the manifest does not know that matches
/// the template ("unregistered-write") or does not ("unknown-content"), and
/// a managed file edited by hand ("hand-modified"). Pure.
std::vector<DoctorFinding> ClassifyDoctor(const std::vector<PlannedArtifact>& plans,
                                          const std::vector<Inspection>& inspections);

}  // namespace vorlane::integrations
