#pragma once
// The four-state report of an update run, shared by the project update and
// the home-directory update: one result per target, the target selection,
// and the report's text and JSON forms.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::update {

/// The state of one target: exactly one of the four texts below.
using TargetState = std::string;
inline constexpr std::string_view kUpdated =
    "updated";  ///< its files changed (or would, in a dry run)
inline constexpr std::string_view kSkipped =
    "skipped";  ///< its files are byte for byte as they would be written
inline constexpr std::string_view kMissing =
    "missing";  ///< nothing installed, and nothing installed now
inline constexpr std::string_view kFailed = "failed";  ///< its writer failed; Message says why

/// One target run.
struct TargetResult {
  std::string ID;
  TargetState State;
  std::string Path;     ///< display path for the user ("~/.claude/settings.json")
  std::string Message;  ///< the error text for "failed", empty otherwise
};

/// The results of one update run, in the order the targets ran.
struct UpdateReport {
  std::string Scope;  ///< "project" or "harness"
  bool DryRun = false;
  std::vector<TargetResult> Targets;
};

/// What the user asked of an update run.
struct UpdateOptions {
  bool DryRun = false;               ///< compute the states, change nothing
  std::vector<std::string> Targets;  ///< requested ids; empty: every declared target
  bool InstallMissing = false;       ///< also install what is not installed yet
};

/// "unknown target %q" for a requested id the scope does not declare
/// (kUsage; the id is the error's subject).
Error UnknownHarnessTargetError(std::string_view id);

/// The declared ids that were requested, in declared order, each once; all
/// of them when nothing is requested. The first requested id (in the order
/// given) that is not declared is an UnknownHarnessTargetError.
Result<std::vector<std::string>> selectDeclaredTargets(const std::vector<std::string>& declared,
                                                       const std::vector<std::string>& requested);

/// The number of results in state "failed".
int countFailed(const std::vector<TargetResult>& results);

/// The result document as one compact JSON text without a final newline:
/// {"scope","dry_run","targets":[{"id","state","path","message"?}],
/// "summary":{"updated","skipped","missing","failed"}}; <, > and & escaped;
/// `message` left out when empty; a state outside the four counts nowhere.
std::string toUpdateResultDoc(const UpdateReport& report);

/// The text report: a header ("vorlane update harness" for the harness
/// scope, else "vorlane update", then " (dry-run)"), one line per target
/// ("✓" updated, "✗" failed, "•" otherwise) with its message below it, and
/// the summary line after an empty line.
void printUpdateReportText(std::ostream& out, const UpdateReport& report);

}  // namespace vorlane::update
