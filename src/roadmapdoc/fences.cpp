#include "roadmapdoc/fences.h"

#include <fmt/format.h>

#include "base/text.h"

namespace vorlane::roadmapdoc {

namespace {

/// The marker at the start of an already trimmed line.
FenceMarker MarkerOfTrimmed(std::string_view trimmed) {
  if (trimmed.empty() || (trimmed[0] != '`' && trimmed[0] != '~')) return {};
  const char ch = trimmed[0];
  int run = 0;
  while (static_cast<size_t>(run) < trimmed.size() && trimmed[run] == ch) ++run;
  if (run < 3) return {};
  return {true, ch, run};
}

/// True when `line` closes a fence opened with `ch` repeated `run` times:
/// a run of that character at least as long, and nothing else.
bool ClosesFence(std::string_view line, char ch, int run) {
  std::string trimmed = text::TrimSpace(line);
  FenceMarker m = MarkerOfTrimmed(trimmed);
  return m.found && m.ch == ch && m.run >= run && trimmed.size() == static_cast<size_t>(m.run);
}

}  // namespace

FenceMarker DetectFenceMarker(std::string_view line) {
  return MarkerOfTrimmed(text::TrimSpace(line));
}

FenceScan scanFences(const Lines& lines) {
  FenceScan scan;
  scan.mask.assign(lines.size(), false);
  bool open = false;
  char open_ch = 0;
  int open_run = 0;
  int open_line = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!open) {
      FenceMarker m = DetectFenceMarker(lines[i]);
      if (m.found) {
        open = true;
        open_ch = m.ch;
        open_run = m.run;
        open_line = static_cast<int>(i) + 1;
      }
      continue;
    }
    if (ClosesFence(lines[i], open_ch, open_run)) {
      open = false;
      continue;
    }
    scan.mask[i] = true;
  }
  if (open) scan.unterminated = open_line;
  return scan;
}

LineMask FenceMask(const Lines& lines) { return scanFences(lines).mask; }

FenceCheck FenceMaskCheck(const Lines& lines) {
  FenceCheck check;
  check.line = scanFences(lines).unterminated;
  if (check.line > 0)
    check.status =
        MakeError(fmt::format("unterminated code fence starting at line {}", check.line));
  return check;
}

}  // namespace vorlane::roadmapdoc
