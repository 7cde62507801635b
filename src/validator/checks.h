#pragma once
// Every check the validation run calls, in the order of the run. Each check
// reads the configuration itself (config::Load) unless it takes it as an
// argument. A check that returns a Result may end the run with its error;
// the others cannot fail.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"
#include "validator/rules_adr.h"
#include "validator/rules_namespaces.h"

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
Result<Findings> validateWIPHasREQ();
// req_has_adr
Result<Findings> validateREQsHaveADR();
// blocked_has_req
Result<Findings> validateBlockedHasREQ();
// req_has_roadmap
Result<ReqRoadmapResult> validateREQsHaveRoadmap();
/// The exempt messages followed by the grandfathering notice; nothing when
/// both `findings` and `exempt` are empty.
Findings reqRoadmapAlwaysWarn(const Findings& findings, const Findings& exempt, int64_t examined);
// req_roadmap_sync
Result<Findings> validateREQRoadmapSync();
// adr_orphan
Result<Findings> validateADRsAreReferenced();
// adr_file_without_prefix
Result<Findings> validateADRFilesWithoutPrefix();
// wip_acceptance
Result<Findings> validateWIPHasAcceptanceCriteria();
// wip_limit: `violations` are routed, `warnings` always kept.
Result<FindingLists> validateWIPLimit();
// stale_wip
Result<Findings> validateStaleWIP();
// blocked_by_draft_adr
Result<Findings> validateREQsNotBlockedByDraftADRs();
// adr_accepted_when_req_done
Result<Findings> validateADRAcceptedWhenREQDone();
// req_done_open_criteria
Result<ReqDoneCriteriaResult> validateREQDoneOpenCriteria();
/// The counting notice of req_done_open_criteria.
std::string reqDoneOpenCriteriaNotice(int64_t exempt, int64_t enforced, int64_t scanned,
                                      std::string_view upstreamInfo);
// frontmatter presence (untagged, never routed)
Findings validateFrontmatterPresence();
// ref_targets_exist
Result<Findings> validateRefTargetsExist();
// req_roadmap_lifecycle
Result<Findings> validateREQRoadmapLifecycle();
// folder_status
Result<Findings> validateFolderStatusCoherence();
// filename_uniqueness
Result<Findings> validateFilenameUniqueness();
// branch_has_wip_roadmap: `violations` are routed, `warnings` always kept.
Result<FindingLists> validateBranchHasWIPRoadmap();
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
// agent_namespace_undeclared
Findings validateAgentNamespaceUndeclared();
// agent_namespace_hidden
Findings hiddenNamespaceWarnings();
// roadmap_wave0_required, roadmap_gate_coverage, roadmap_duplicate_label
RoadmapGatesResult validateRoadmapGatesCoverage();
// roadmap_unterminated_fence
Findings validateRoadmapUnterminatedFence();

}  // namespace vorlane::validator
