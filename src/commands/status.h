#pragma once
// The governance status report printed by `vorlane status`.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::commands {

/// REQ file → the ADRs it names as blocking whose status is not accepted,
/// in the order the REQ lists them; only REQs with at least one such ADR.
using BlockedREQMap = std::map<std::string, std::vector<std::string>>;

/// Where the report takes the REQs blocked by not-accepted ADRs from: the
/// traceability rules' reading (validator::blockedREQs) unless replaced.
/// While unset, that section contributes nothing.
extern std::function<Result<BlockedREQMap>()> statusBlockedREQs;

/// The inventory section: ADR, REQ (by status) and roadmap (by state) counts.
std::string inventoryBlock(const config::ProjectConfig& cfg);

/// The whole report for `cfg`, ending with a newline.
std::string statusReport(const config::ProjectConfig& cfg);

/// The report for the loaded configuration; never fails.
Result<std::string> GetStatus();

}  // namespace vorlane::commands
