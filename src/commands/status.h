#pragma once
// The governance status report printed by `vorlane status`.
#include <string>

#include "base/error.h"
#include "config/config.h"
#include "validator/status.h"

namespace vorlane::commands {

/// The inventory section: ADR, REQ (by status) and roadmap (by state) counts.
std::string inventoryBlock(const validator::Inventory& inv);

/// The whole report for `cfg`, ending with a newline.
std::string statusReport(const config::ProjectConfig& cfg);

/// The report for the loaded configuration; fails only when the
/// configuration is malformed.
Result<std::string> GetStatus();

}  // namespace vorlane::commands
