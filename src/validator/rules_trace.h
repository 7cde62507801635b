#pragma once
// The traceability rules over the chain ADR → REQ → roadmap (wip_has_req,
// blocked_has_req, req_has_adr, req_has_roadmap, req_roadmap_sync,
// adr_orphan, ref_targets_exist, req_roadmap_lifecycle,
// adr_accepted_when_req_done, blocked_by_draft_adr; their checks are
// declared in checks.h) and the document lookups they share with the
// status report.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// The status of an ADR looked up by file name; `ok` is false when the file
/// was found but could not be read.
struct AdrStatusLookup {
  std::string status;
  bool ok = false;
};

/// Whether the ADR called `name` is not accepted (Draft or Proposed);
/// `ok` is false when the file could not be read.
struct AdrDraftLookup {
  bool notAccepted = false;
  bool ok = false;
};

/// REQ file path → the ADR names it lists as blocking whose status is not
/// accepted, in the order of its "## Blocked by ADRs" section.
using BlockedREQMap = std::map<std::string, std::vector<std::string>>;

/// The REQs that hold "Status: Open" (exact case) and list at least one
/// blocking ADR that is not accepted. Unreadable files are skipped without
/// a message; only a failure to locate the REQ files is returned.
Result<BlockedREQMap> blockedREQs(const config::ProjectConfig& cfg);

/// The link after `field` (see extractRefPath) taken from the document body
/// only: the lines after the second line that, trimmed, is exactly "---".
/// "" when there is no such second line.
std::string extractBodyRefPath(std::string_view text, std::string_view field);

}  // namespace vorlane::validator
