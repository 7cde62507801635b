#pragma once
// The baseline (findings a project has accepted, recorded in
// .vorlane-baseline.json) and lenient mode (violations reported as warnings
// until a configured date).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// The baseline file's record.
struct BaselineFile {
  std::string created;  ///< UTC time of writing, "2026-12-13T17:10:12Z"
  std::vector<std::string> violations;
  std::vector<std::string> warnings;
};

/// The baseline file's text: two-space indented JSON, members "created",
/// "violations", "warnings" in that order, empty lists as null, <, > and &
/// escaped, no final newline.
std::string formatBaseline(const BaselineFile& file);

/// Writes .vorlane-baseline.json in the current directory (mode 0644 when
/// created) after the path guard's check, with the current UTC time.
Status SaveBaseline(const std::vector<std::string>& violations,
                    const std::vector<std::string>& warnings);

/// Reads .vorlane-baseline.json of the current directory; nothing when it
/// does not exist. A decoding failure gives "erro ao ler baseline: <cause>";
/// any other read failure is returned unchanged.
Result<std::optional<BaselineFile>> LoadBaseline();

/// The rules whose findings the baseline never hides.
bool isUnbaselinableRule(std::string_view rule);

/// Drops each finding whose exact text the baseline records in the list of
/// the same kind, unless its rule is unbaselinable. A load failure gives
/// "erro ao carregar baseline: <cause>".
Result<TaggedLists> filterBaselineTagged(TaggedLists lists);

/// Governance mode and lenient deadline (midnight UTC of `lenient_until`).
struct GovernanceMode {
  std::string mode;  ///< "strict" when not configured
  std::optional<std::chrono::system_clock::time_point> deadline;
};

/// The midnight UTC of a strict YYYY-MM-DD date that exists; nothing for
/// any other text.
std::optional<std::chrono::system_clock::time_point> parseLenientDate(const std::string& text);

/// The governance mode and deadline of `cfg`.
GovernanceMode governanceModeFrom(const config::ProjectConfig& cfg);

/// True when `mode` is exactly "lenient", the deadline is set, lies before
/// `now` plus 730 calendar days (local time) and after `now`.
bool isLenientFor(const std::string& mode,
                  const std::optional<std::chrono::system_clock::time_point>& deadline,
                  std::chrono::system_clock::time_point now);

/// isLenientFor for the loaded configuration and the validator's clock.
bool IsLenient(const config::ProjectConfig& cfg);

/// The deadline as YYYY-MM-DD when the mode is "lenient" and the deadline is
/// set and lies before now plus 730 days (it may be past); "" otherwise.
std::string LenientUntilDate(const config::ProjectConfig& cfg);

/// Moves every violation whose rule is not req_roadmap_lifecycle or
/// ref_targets_exist, in order, to the end of the warnings.
TaggedLists demoteLenient(TaggedLists lists);

}  // namespace vorlane::validator
