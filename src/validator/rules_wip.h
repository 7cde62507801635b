#pragma once
// The work-in-progress rules over the roadmaps in the `wip` state:
// wip_acceptance, wip_limit and stale_wip (their checks are declared in
// checks.h), and the reading of the roadmaps' transition log that dates a
// roadmap's last move into `wip`.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

using TimePoint = std::chrono::system_clock::time_point;

/// What the validator reads from one transition-log line.
struct TransitionLogLine {
  TimePoint time;    ///< the line's date and time, taken in the local zone
  std::string item;  ///< the roadmap's log identity
  std::string to;    ///< the target state
};

/// One line of `<roadmap_dir>/.vorlane-log`: fields separated by runs of
/// white space; the first two are a local date and time ("YYYY-MM-DD" and
/// "H:MM" or "HH:MM", a real calendar date, hour 0-23, minute 00-59), the
/// third the item, and the field after the first "→" or "->" found from
/// the fourth field on the target. Anything after the target (zone offset,
/// committer) is ignored. Nothing for fewer than five fields, a bad date or
/// time, no arrow, or no field after the arrow.
std::optional<TransitionLogLine> parseTransitionLogLine(std::string_view line);

/// How a roadmap is named in the log: its file name; in a by_agent project
/// "<namespace>/<file name>", the namespace being the name of the folder
/// that holds its `wip` folder (the bare file name when that name is ".",
/// "/" or empty).
std::string roadmapLogIdentity(const std::string& path, const config::ProjectConfig& cfg);

/// The latest move of one roadmap into `wip` and the messages met while
/// reading the log.
struct WIPTransition {
  std::optional<TimePoint> time;
  Findings messages;
};

/// The time of the latest log line whose item is the roadmap's identity and
/// whose target is exactly "wip" (the first of equal times wins). A missing
/// log gives nothing; an unreadable one "stale_wip: could not inspect …";
/// each line that does not parse "stale_wip: invalid support line in …".
WIPTransition latestWIPTransitionTime(const std::string& path, const config::ProjectConfig& cfg);

/// Rule stale_wip over `cfg`, with the current time read once from the
/// validator's clock. It cannot fail: what it cannot read is a finding.
Findings validateStaleWIP(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
