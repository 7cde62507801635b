#pragma once
// The transition logs: one line appended to `<roadmap_dir>/.vorlane-log`
// for every roadmap move and to `<req_dir>/.vorlane-log` for every REQ move
// between state folders. The validator reads the lines back
// (validator::parseTransitionLogLine).
#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::generators {

/// `raw` trimmed of white space; empty when that is empty or holds a
/// carriage return, a line feed, "(" or ")" (a value that cannot be
/// embedded in a log line safely).
std::string committerEmail(std::string_view raw);

/// The committer e-mail: `git config --get user.email` in the current
/// directory through `committerEmail`; empty when git fails or says nothing.
std::string gitUserEmail();

/// Two blanks and the zone offset at `t`, then, when `gitUserEmail` gives
/// a value, two blanks and the e-mail in parentheses.
std::string transitionLogSuffix(std::chrono::system_clock::time_point t);

/// One whole log line: the time of `t`, two blanks, `item` padded with
/// blanks to 50 code points (never cut), two blanks, `from`, " → ", `to`,
/// `suffix` and a line feed.
std::string formatTransitionLogLine(std::chrono::system_clock::time_point t, std::string_view item,
                                    std::string_view from, std::string_view to,
                                    std::string_view suffix);

/// Appends the line for (item, from, to) at the clock's current time
/// (`generatorsNow`) to the log file `logPath` (relative to the working
/// directory): checked under the project root (the unverifiable-root
/// refusal when there is none, guard refusals unchanged), created with mode
/// 0644 when missing, written with one write on a file opened for
/// appending, so lines of concurrent writers never interleave.
Status appendTransitionLogLine(const std::string& logPath, std::string_view item,
                               std::string_view from, std::string_view to);

/// appendTransitionLogLine on `<roadmap_dir>/.vorlane-log`.
Status appendTransitionLogEntry(const config::ProjectConfig& cfg, std::string_view item,
                                std::string_view from, std::string_view to);

/// appendTransitionLogLine on `.vorlane-log` in `req_dir` (also in by_agent
/// projects).
Status appendREQTransitionLogEntry(const config::ProjectConfig& cfg, std::string_view item,
                                   std::string_view from, std::string_view to);

}  // namespace vorlane::generators
