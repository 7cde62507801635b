#pragma once
// Doctor findings: one problem a doctor found and how to repair it. The
// artifact, scaffold and remote doctors build findings of this one type,
// and `doctor` gathers and prints them all.
#include <string>
#include <string_view>

#include "integrations/claim.h"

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

}  // namespace vorlane::integrations
