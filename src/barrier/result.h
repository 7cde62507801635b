#pragma once
// The barrier's verdict: five checks with their evidence and failures, and
// the two forms it is printed in (a text report, one JSON line).
#include <optional>
#include <string>
#include <vector>

namespace vorlane::barrier {

/// Check and overall status texts.
inline constexpr const char* kPassed = "passed";
inline constexpr const char* kBlocked = "blocked";
inline constexpr const char* kNotEvaluated = "not_evaluated";

/// One acceptance criterion that lapsed.
struct BarrierLapsedDetail {
  int line = 0;      ///< 1-based line of its "Caducou:" line
  std::string text;  ///< the reason, at most 120 characters and "…"
  bool operator==(const BarrierLapsedDetail&) const = default;
};

/// One check of the barrier.
struct BarrierCheck {
  std::string name;
  std::string status;  ///< kPassed, kBlocked or (gates only) kNotEvaluated
  /// The gate texts in declaration order: present on the gates check only.
  std::optional<std::vector<std::string>> commands;
  std::vector<std::string> evidence;  ///< what was found to hold
  std::vector<std::string> failures;  ///< what blocked the check
  std::vector<std::string> lapsed;    ///< lapsed-criteria summaries (acceptance only)
  std::vector<BarrierLapsedDetail> lapsed_details;
  bool passed() const { return status == kPassed; }
};

/// The whole evaluation of one wave.
struct BarrierResult {
  std::string roadmap;      ///< base name of the roadmap file
  std::string wave;         ///< the requested label, trimmed, as typed
  std::string status;       ///< kPassed when every check passed, else kBlocked
  std::string started_at;   ///< UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string finished_at;  ///< same form
  std::vector<BarrierCheck> checks;   ///< always the five, in their order
  std::vector<std::string> failures;  ///< "<check>: <failure>" for every failure
};

/// Sets `status` from the checks and gathers `failures` in check order.
void Conclude(BarrierResult& result);

/// The result as one compact JSON document (no final newline): keys in
/// their fixed order, `commands` on the gates check only, `lapsed` and
/// `lapsed_details` left out when empty, <, > and & escaped.
std::string FormatJSON(const BarrierResult& result);

/// The text report, every line ending in a newline: the title, each check
/// with its mark, failures, lapsed summaries and details, then the result.
/// Texts from the roadmap are as written: escape them for a terminal.
std::string FormatText(const BarrierResult& result);

}  // namespace vorlane::barrier
