#pragma once
// A wave's gate block, and the diagnosis of the Wave 0 gate.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

/// One gate command.
struct GateCmd {
  int Line = 0;      ///< 1-based line of the command
  std::string Text;  ///< the line trimmed of Unicode white space
  bool operator==(const GateCmd&) const = default;
};

/// The commands of the first unfenced "**Gates da wave:**" block in
/// [start, end): the lines of the ```bash fence that follows it, without
/// blank and "#" lines. No header gives an empty list. Fails when no ```bash
/// fence follows before the next "## "/"### " heading, or when the fence is
/// not closed before `end`.
Result<std::vector<GateCmd>> ParseGatesLines(const Lines& lines, int start, int end);

/// The texts of `ParseGatesLines`, or its error.
Result<std::vector<std::string>> ParseGates(const Lines& lines, int start, int end);

/// The state of a roadmap's Wave 0 gate.
enum Wave0Gate : int {
  wave0GateOK = 0,           ///< no Wave 0, a real gate, or work not started
  wave0GatePlaceholder = 1,  ///< every Wave 0 gate command is still "exit 1"
  wave0GateMissing = 2,      ///< Wave 0 has no gate command
  wave0GateMalformed = 3,    ///< unreadable gate block, or an unterminated fence
};

/// Diagnoses the first wave labelled "0" of `text`. Only an unterminated
/// fence is reported before work has started.
Wave0Gate Wave0GateDiagnosis(std::string_view text);

/// True when work on the roadmap counts as started: an unterminated fence,
/// a malformed wave heading, or an ML (inside a wave) without a status line
/// or with a status other than pending.
bool hasAnyNonPendingML(std::string_view text);

}  // namespace vorlane::roadmapdoc
