// Checks whose rules are not built yet: each reports nothing. A rule's own
// file replaces its stub here when it arrives.
#include "validator/checks.h"

namespace vorlane::validator {

// branch_has_wip_roadmap
Result<FindingLists> validateBranchHasWIPRoadmap() { return FindingLists{}; }

}  // namespace vorlane::validator
