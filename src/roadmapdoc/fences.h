#pragma once
// Code fences: which lines lie inside one, and whether one is left open.
#include <string_view>

#include "base/error.h"
#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

/// A fence marker: a run of three or more backticks or tildes that starts
/// the trimmed line.
struct FenceMarker {
  bool found = false;
  char ch = 0;   ///< '`' or '~'
  int run = 0;   ///< length of the run
};

/// The marker that `line` (trimmed of Unicode white space) starts with;
/// text after the run is allowed. `found` is false when there is none.
FenceMarker DetectFenceMarker(std::string_view line);

/// The fence mask of `lines` and the fence left open at the end.
struct FenceScan {
  LineMask mask;          ///< true strictly inside a fence; marker lines are false
  int unterminated = 0;   ///< 1-based line of the opening fence left open, or 0
};

/// Walks the fences of `lines`. A fence closes on a line that holds only a
/// run of its own character at least as long as the opening run; an open
/// fence at the end masks every line after its opening line.
FenceScan scanFences(const Lines& lines);

/// The mask of `scanFences`.
LineMask FenceMask(const Lines& lines);

/// The outcome of `FenceMaskCheck`.
struct FenceCheck {
  int line = 0;   ///< 1-based line of the unterminated opening fence, or 0
  Status status;  ///< "unterminated code fence starting at line %d" when line > 0
};

/// Whether `lines` leave a code fence open, and where it opened.
FenceCheck FenceMaskCheck(const Lines& lines);

/// FenceMaskCheck(SplitRoadmapLines(text)), without building the lines.
FenceCheck FenceTextCheck(std::string_view text);

}  // namespace vorlane::roadmapdoc
