#pragma once
// An ML's acceptance block: the bold header and the checkboxes under it.
#include <string>
#include <string_view>
#include <vector>

#include "roadmapdoc/lines.h"
#include "roadmapdoc/mls.h"

namespace vorlane::roadmapdoc {

/// A criterion that no longer applies, with its justification.
struct LapsedReason {
  int Line = 0;      ///< 1-based line of the "Caducou:" line
  std::string Text;  ///< the reason, at most 120 characters and "…"
  bool operator==(const LapsedReason&) const = default;
};

/// The evaluation of one ML's acceptance block.
struct AcceptanceEval {
  int Met = 0;      ///< checked boxes
  int Unmet = 0;    ///< unchecked boxes that are not lapsed, and unknown marks
  int Lapsed = 0;   ///< unchecked boxes followed by a lapsed line
  bool HasBlock = false;                   ///< a header with at least one box
  std::vector<int> UnrecognizedLines;      ///< 1-based lines of unknown marks
  std::vector<LapsedReason> LapsedReasons; ///< in document order
};

/// Marks the lines of HTML comments: from a line containing "<!--" through
/// the line containing "-->", whole lines. Lines masked by `fence` are
/// skipped and leave the comment state as it is.
LineMask htmlCommentMask(const Lines& lines, const LineMask& fence);

/// Where an acceptance section lies.
struct AcceptanceSection {
  int header = -1;  ///< 0-based index of the header line, or -1
  int end = 0;      ///< end of the section (exclusive)
};

/// The first unmasked acceptance header in [start, end) and the section it
/// opens, which ends at the next unmasked line beginning with "**" or at
/// `end`. Without a header: {-1, end}.
AcceptanceSection acceptanceHeader(const Lines& lines, const LineMask& fence, int start,
                                   int end);

/// Counts the checkboxes of the acceptance block of `ml` (only its Start
/// and End count). Never fails.
AcceptanceEval AcceptanceEvaluateFull(const Lines& lines, const LineMask& fence,
                                      const MLBlock& ml);

/// The reason written after the first "Caducou:" of `line`, trimmed, cut to
/// 120 characters followed by "…" when longer.
LapsedReason extractLapsedReason(std::string_view line, int line_number);

}  // namespace vorlane::roadmapdoc
