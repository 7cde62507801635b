#pragma once
// Reading hook tuples out of the eight runtimes' wiring files, and the
// script a hook command runs. Pure functions over text.
#include <string>
#include <string_view>
#include <vector>

#include "auditsurface/report.h"
#include "base/error.h"

namespace vorlane::auditsurface {

/// The shape of a runtime's wiring file.
enum class Schema {
  kMatcherEntries,  ///< {"hooks": {EVENT: [{"matcher", "hooks": [{"type", "command"}]}]}}
  kTypedEntries,    ///< {"hooks": {EVENT: [{"type", "bash", "matcher", "cwd", "timeoutSec"}]}}
  kCommandEntries,  ///< {"hooks": {EVENT: [{"command", "matcher"}]}}
  kBareCommands,    ///< {"hooks": {EVENT: [{"command"}]}}
  kHookList,        ///< {"hooks": [{"trigger", "matcher", "action": {"type", "command"}}]}
};

/// One runtime whose project hook file the audit reads.
struct AuditRuntime {
  std::string name;
  std::string wiringFile;
  Schema schema;
};

/// The eight runtimes in report order: claude, codex, gemini, copilot,
/// cursor, kiro, windsurf, amazonq.
const std::vector<AuditRuntime>& auditRuntimeOrder();

/// The hook tuples (event, matcher, raw command and script path; no digest)
/// of a wiring file's text for `runtime`. Member names match exactly or,
/// when none does, without regard to case; null leaves a field empty; text
/// that is not JSON, or a field of another JSON type, is an error carrying
/// the decoder's text. Event names come in byte order; within an event the
/// entries are stably sorted by the schema's keys. "unknown runtime: <name>"
/// for a name outside the table.
Result<std::vector<HookTuple>> extractTuples(std::string_view runtime, std::string_view content);

/// The repository path of the script a hook command runs, or "" when none
/// can be told: quotation marks around the whole command and one
/// project-root prefix are removed, an interpreter's options are passed
/// over, and the path must end in a script extension.
std::string normalizeCommand(std::string_view command);

}  // namespace vorlane::auditsurface
