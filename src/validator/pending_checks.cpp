// Checks whose rules are not built yet: each reports nothing. A rule's own
// file replaces its stub here when it arrives.
#include "validator/checks.h"

namespace vorlane::validator {

// wip_has_req
Result<Findings> validateWIPHasREQ() { return Findings{}; }
// req_has_adr
Result<Findings> validateREQsHaveADR() { return Findings{}; }
// blocked_has_req
Result<Findings> validateBlockedHasREQ() { return Findings{}; }
// req_has_roadmap
Result<ReqRoadmapResult> validateREQsHaveRoadmap() { return ReqRoadmapResult{}; }
// req_has_roadmap
Findings reqRoadmapAlwaysWarn(const Findings&, const Findings&, int64_t) { return {}; }
// req_roadmap_sync
Result<Findings> validateREQRoadmapSync() { return Findings{}; }
// adr_orphan
Result<Findings> validateADRsAreReferenced() { return Findings{}; }
// wip_acceptance
Result<Findings> validateWIPHasAcceptanceCriteria() { return Findings{}; }
// wip_limit
Result<FindingLists> validateWIPLimit() { return FindingLists{}; }
// stale_wip
Result<Findings> validateStaleWIP() { return Findings{}; }
// blocked_by_draft_adr
Result<Findings> validateREQsNotBlockedByDraftADRs() { return Findings{}; }
// adr_accepted_when_req_done
Result<Findings> validateADRAcceptedWhenREQDone() { return Findings{}; }
// req_done_open_criteria
Result<ReqDoneCriteriaResult> validateREQDoneOpenCriteria() { return ReqDoneCriteriaResult{}; }
// req_done_open_criteria
std::string reqDoneOpenCriteriaNotice(int64_t, int64_t, int64_t, std::string_view) { return {}; }
// frontmatter presence
Findings validateFrontmatterPresence() { return {}; }
// ref_targets_exist
Result<Findings> validateRefTargetsExist() { return Findings{}; }
// req_roadmap_lifecycle
Result<Findings> validateREQRoadmapLifecycle() { return Findings{}; }
// folder_status
Result<Findings> validateFolderStatusCoherence() { return Findings{}; }
// filename_uniqueness
Result<Findings> validateFilenameUniqueness() { return Findings{}; }
// branch_has_wip_roadmap
Result<FindingLists> validateBranchHasWIPRoadmap() { return FindingLists{}; }
// note_orphan
Result<Findings> validateNoteOrphan() { return Findings{}; }
// traceid_duplicate_req, traceid_duplicate_roadmap, traceid_orphan_roadmap,
// traceid_orphan_req, traceid_state_mismatch
FindingLists validateTraceId(const config::ProjectConfig&) { return {}; }

}  // namespace vorlane::validator
