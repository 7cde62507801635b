#pragma once
// One line of the roadmap transition log, as every reader of the log sees
// it. The writer's line is "<time>  <item padded>  <from> → <to>" followed
// by an optional suffix (zone offset, committer e-mail) that readers ignore.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace vorlane::metrics {

/// Minute-precision instants kept as whole seconds since the epoch, so any
/// four-digit year fits (nanosecond time points end in 2262).
using Seconds = std::chrono::sys_seconds;

/// One parsed transition-log line.
struct Transition {
  Seconds Timestamp;     ///< the line's time, read in the reader's zone
  std::string Basename;  ///< the item column (a roadmap file name)
  std::string From;      ///< the state before the move
  std::string To;        ///< the state after the move
  bool operator==(const Transition&) const = default;
};

/// The zone a reader takes the line's wall-clock time in.
enum class Zone { kLocal, kUTC };

/// The pattern of a transition line:
/// `^(\d{4}-\d{2}-\d{2} \d{2}:\d{2})\s{2,}(\S+)\s{2,}(\S+)\s+→\s+(\S+)`
/// (ASCII digits; \s is tab, LF, FF, CR or blank). Anchored at the start
/// only. Compiled once on first use; safe to match from many threads.
const re2::RE2& transitionLinePattern();

/// The transition on `line` (matched as it stands, not trimmed), or none
/// when the line does not match or its date or time does not exist (a 30
/// February, an hour 24, a minute 60). Whatever follows the new state is
/// ignored, the zone offset included: the time is read in `zone`.
std::optional<Transition> parseTransitionLine(std::string_view line, Zone zone);

/// `t` as the log writes it, "YYYY-MM-DD HH:MM", in `zone`.
std::string formatTimestamp(Seconds t, Zone zone);

}  // namespace vorlane::metrics
