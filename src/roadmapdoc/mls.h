#pragma once
// MLs: the "### ML-<id>" work items inside a wave, and their status lines.
#include <string>
#include <vector>

#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

/// One ML.
struct MLBlock {
  std::string ID;  ///< "ML-" and the rest of the heading's first word
  int Start = 0;   ///< 0-based index of the heading line
  int End = 0;     ///< 0-based index of the first line after the ML
  bool operator==(const MLBlock&) const = default;
};

/// The ML headings among the unmasked lines in [start, end). An ML runs to
/// the next unmasked line beginning with "### " or "## ", or to `end`.
std::vector<MLBlock> ParseMLs(const Lines& lines, const LineMask& mask, int start, int end);

/// An ML's status line.
struct MLStatus {
  std::string text;    ///< what follows "**Status:**", trimmed
  bool found = false;  ///< false when the ML has no status line
};

/// The first unmasked "**Status:**" line of `ml`.
MLStatus MLStatusMarker(const Lines& lines, const LineMask& mask, const MLBlock& ml);

}  // namespace vorlane::roadmapdoc
