#pragma once
// Every check the validation run calls, in the order of the run. The checks
// that depend on the project's settings take the run's configuration. A
// check that returns a Result may end the run with its error; the others
// cannot fail.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"
#include "validator/rules_adr.h"
#include "validator/rules_namespaces.h"
#include "validator/rules_wip.h"

namespace vorlane::validator {

/// What req_has_roadmap found: the findings, the messages of REQs exempt as
/// created before the cut-off, and the number of REQ files examined.
struct ReqRoadmapResult {
  Findings findings;
  Findings exempt;
  int64_t examined = 0;
};

/// What req_done_open_criteria found, with the counts of its notice.
struct ReqDoneCriteriaResult {
  Findings findings;
  int64_t exempt = 0;
  int64_t enforced = 0;
  int64_t scanned = 0;       ///< Done REQs scanned
  std::string upstreamInfo;  ///< may be empty
};

/// The four lists of one pass over the roadmaps' waves and gates.
struct RoadmapGatesResult {
  Findings wave0;          ///< roadmap_wave0_required
  Findings wave0Notices;   ///< the exemption notice (none or one)
  Findings gateCoverage;   ///< roadmap_gate_coverage
  Findings duplicateLabel; ///< roadmap_duplicate_label
};

// wip_has_req
Result<Findings> validateWIPHasREQ(const config::ProjectConfig& cfg);
// req_has_adr
Result<Findings> validateREQsHaveADR(const config::ProjectConfig& cfg);
// blocked_has_req
Result<Findings> validateBlockedHasREQ(const config::ProjectConfig& cfg);
// req_has_roadmap
Result<ReqRoadmapResult> validateREQsHaveRoadmap(const config::ProjectConfig& cfg);
/// The exempt messages followed by the grandfathering notice; nothing when
/// both `findings` and `exempt` are empty.
Findings reqRoadmapAlwaysWarn(const Findings& findings, const Findings& exempt, int64_t examined);
// req_roadmap_sync
Result<Findings> validateREQRoadmapSync(const config::ProjectConfig& cfg);
// adr_orphan
Result<Findings> validateADRsAreReferenced(const config::ProjectConfig& cfg);
// adr_file_without_prefix: validateADRFilesWithoutPrefix (rules_adr.h)
// wip_acceptance
Result<Findings> validateWIPHasAcceptanceCriteria(const config::ProjectConfig& cfg);
// wip_limit: `violations` are routed, `warnings` always kept.
Result<FindingLists> validateWIPLimit(const config::ProjectConfig& cfg);
// stale_wip: validateStaleWIP (rules_wip.h)
// blocked_by_draft_adr
Result<Findings> validateREQsNotBlockedByDraftADRs(const config::ProjectConfig& cfg);
// adr_accepted_when_req_done
Result<Findings> validateADRAcceptedWhenREQDone(const config::ProjectConfig& cfg);
// req_done_open_criteria
Result<ReqDoneCriteriaResult> validateREQDoneOpenCriteria(const config::ProjectConfig& cfg);
/// The counting notice of req_done_open_criteria.
std::string reqDoneOpenCriteriaNotice(int64_t exempt, int64_t enforced, int64_t scanned,
                                      std::string_view upstreamInfo);
// frontmatter presence (untagged, never routed)
Findings validateFrontmatterPresence(const config::ProjectConfig& cfg);
// ref_targets_exist
Result<Findings> validateRefTargetsExist(const config::ProjectConfig& cfg);
// req_roadmap_lifecycle
Result<Findings> validateREQRoadmapLifecycle(const config::ProjectConfig& cfg);
// folder_status
Result<Findings> validateFolderStatusCoherence(const config::ProjectConfig& cfg);
// filename_uniqueness
Result<Findings> validateFilenameUniqueness(const config::ProjectConfig& cfg);
// branch_has_wip_roadmap: `violations` are routed, `warnings` always kept.
Result<FindingLists> validateBranchHasWIPRoadmap(const config::ProjectConfig& cfg);
// note_orphan
Result<Findings> validateNoteOrphan();
// traceid_*: routes its own rules with applyRule; both lists unrouted.
FindingLists validateTraceId(const config::ProjectConfig& cfg);
// adr_dir_exists: both lists unrouted.
FindingLists validateADRDirsExist(const config::ProjectConfig& cfg);

// credential_guard_hook_resolvable (project part)
Result<Findings> validateCredentialGuardHookResolvable();
// credential_guard_hook_resolvable, git_branch_guard_hook_resolvable (home part)
Result<Findings> validateGuardGlobalHookResolvable(std::string_view rule,
                                                   std::string_view scriptMarker,
                                                   std::string_view subcommandMarker,
                                                   std::string_view subcommandText);
// git_branch_guard_hook_resolvable (project part)
Result<Findings> validateGuardHookResolvable(std::string_view rule, std::string_view scriptMarker,
                                             std::string_view subcommandMarker,
                                             std::string_view subcommandText);
// *_hook_resolvable: legacy .sh references (warn-only)
Result<Findings> validateGuardHookShLegacyWarnings(std::string_view scriptMarker);
Result<Findings> validateGuardGlobalHookShLegacyWarnings(std::string_view scriptMarker);
// credential_guard_hook_resolvable: Claude Code matcher (warn-only)
Result<Findings> validateClaudeGuardHookMatcherWarnings();
Result<Findings> validateClaudeGuardHookMatcherGlobalWarnings();
// *_hook_resolvable: older inline form (warn-only)
Result<Findings> validateGuardHookD2InlineWarnings(std::string_view subcommandMarker,
                                                   std::string_view subcommandText);
Result<Findings> validateGuardGlobalHookD2InlineWarnings(std::string_view scriptMarker,
                                                         std::string_view subcommandMarker,
                                                         std::string_view subcommandText);
// *_hook_resolvable: older fail-closed form (warn-only)
Result<Findings> validateGuardHookD11LegacyWarnings(std::string_view subcommandMarker,
                                                    std::string_view subcommandText);
Result<Findings> validateGuardGlobalHookD11LegacyWarnings(std::string_view scriptMarker,
                                                          std::string_view subcommandMarker,
                                                          std::string_view subcommandText);
// credential_guard_script_integrity (project part)
Result<Findings> validateCredentialGuardScriptIntegrity();
// *_script_integrity (home part)
Result<Findings> validateGuardGlobalScriptIntegrity(std::string_view scriptName,
                                                    std::string_view templateText);
// credential_guard_mode_downgrade
Result<Findings> validateCredentialGuardModeDowngrade();
// git_branch_guard_script_integrity (project part)
Result<Findings> validateGitBranchGuardScriptIntegrity();
// vorlane_binary_in_project_root
Result<Findings> validateVorlaneBinaryInProjectRoot();
// thirdparty_artifact_has_provenance
Result<Findings> validateThirdPartyArtifactHasProvenance();
// agent_namespace_undeclared, agent_namespace_hidden: rules_namespaces.h
// roadmap_wave0_required, roadmap_gate_coverage, roadmap_duplicate_label
RoadmapGatesResult validateRoadmapGatesCoverage(const config::ProjectConfig& cfg);
// roadmap_unterminated_fence
Findings validateRoadmapUnterminatedFence(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
