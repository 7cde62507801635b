/*
 * Finds ML headings in a line range and each ML's first status line, skipping masked lines. Both
 * functions clamp their range, so callers may pass bounds past the document.
 */
#include "roadmapdoc/mls.h"

#include <algorithm>

#include "base/text.h"
#include "roadmapdoc/patterns.h"

namespace vorlane::roadmapdoc {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

/// `[start, end)` limited to the lines that exist.
void Clamp(const Lines& lines, int& start, int& end) {
  const int n = static_cast<int>(lines.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
}

}  // namespace

std::vector<MLBlock> ParseMLs(const Lines& lines, const LineMask& mask, int start, int end) {
  std::vector<MLBlock> mls;
  Clamp(lines, start, end);
  // A mask shorter than `lines` leaves the extra lines unmasked instead of reading past it.
  auto masked = [&](int i) { return static_cast<size_t>(i) < mask.size() && mask[i]; };
  for (int i = start; i < end; ++i) {
    if (masked(i)) continue;
    std::string_view id;
    if (!SearchLine(mlHeadingRe(), lines[i], &id)) continue;
    int ml_end = end;
    for (int j = i + 1; j < end; ++j) {
      // Only "### " or "## " with the space ends an ML, so "#### detail" stays inside it. A "### "
      // heading that is no ML also ends it.
      if (!masked(j) && (StartsWith(lines[j], "### ") || StartsWith(lines[j], "## "))) {
        ml_end = j;
        break;
      }
    }
    mls.push_back({std::string(id), i, ml_end});
  }
  return mls;
}

MLStatus MLStatusMarker(const Lines& lines, const LineMask& mask, const MLBlock& ml) {
  int start = ml.Start;
  int end = ml.End;
  Clamp(lines, start, end);
  for (int i = start; i < end; ++i) {
    if (static_cast<size_t>(i) < mask.size() && mask[i]) continue;
    std::string_view status;
    // The first match wins, and later status lines in the same ML are ignored.
    if (SearchLine(statusLineRe(), lines[i], &status)) return {text::TrimSpace(status), true};
  }
  return {};
}

}  // namespace vorlane::roadmapdoc
