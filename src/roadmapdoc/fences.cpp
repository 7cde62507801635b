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

/// False when the first byte of `line` shows that no fence marker can
/// follow the white space trimmed off it: an ASCII byte that is neither
/// white space nor a fence character. Most lines end their scan here.
bool MayHoldMarker(std::string_view line) {
  if (line.empty()) return false;
  const unsigned char b = static_cast<unsigned char>(line[0]);
  if (b >= 0x80) return true;  // perhaps Unicode white space
  return b == '`' || b == '~' || b == ' ' || (b >= '\t' && b <= '\r');
}

/// True when `line` closes a fence opened with `ch` repeated `run` times:
/// a run of that character at least as long, and nothing else.
bool ClosesFence(std::string_view line, char ch, int run) {
  if (!MayHoldMarker(line)) return false;
  std::string_view trimmed = text::TrimSpaceView(line);
  FenceMarker m = MarkerOfTrimmed(trimmed);
  return m.found && m.ch == ch && m.run >= run && trimmed.size() == static_cast<size_t>(m.run);
}

/// The fence walk, one line at a time.
struct FenceTracker {
  bool open = false;
  char open_ch = 0;
  int open_run = 0;
  int open_line = 0;  ///< 1-based line of the open fence
  int line = 0;       ///< lines seen so far

  /// Takes the next line; true when it lies strictly inside a fence.
  bool Step(std::string_view text);
};

bool FenceTracker::Step(std::string_view text) {
  ++line;
  if (!open) {
    FenceMarker m = DetectFenceMarker(text);
    if (m.found) {
      open = true;
      open_ch = m.ch;
      open_run = m.run;
      open_line = line;
    }
    return false;
  }
  if (ClosesFence(text, open_ch, open_run)) {
    open = false;
    return false;
  }
  return true;
}

FenceCheck CheckOf(int line) {
  FenceCheck check;
  check.line = line;
  if (check.line > 0)
    check.status =
        MakeError(fmt::format("unterminated code fence starting at line {}", check.line));
  return check;
}

}  // namespace

FenceMarker DetectFenceMarker(std::string_view line) {
  if (!MayHoldMarker(line)) return {};
  return MarkerOfTrimmed(text::TrimSpaceView(line));
}

FenceScan scanFences(const Lines& lines) {
  FenceScan scan;
  scan.mask.assign(lines.size(), false);
  FenceTracker fences;
  for (size_t i = 0; i < lines.size(); ++i) scan.mask[i] = fences.Step(lines[i]);
  if (fences.open) scan.unterminated = fences.open_line;
  return scan;
}

LineMask FenceMask(const Lines& lines) { return scanFences(lines).mask; }

FenceCheck FenceMaskCheck(const Lines& lines) { return CheckOf(scanFences(lines).unterminated); }

FenceCheck FenceTextCheck(std::string_view text) {
  FenceTracker fences;
  RoadmapLineIter it{text};
  for (std::string_view line; it.Next(&line);) fences.Step(line);
  return CheckOf(fences.open ? fences.open_line : 0);
}

}  // namespace vorlane::roadmapdoc
