#pragma once
// A roadmap handled as lines, and the masks that mark lines out of play.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::roadmapdoc {

/// A document as lines without their terminators. Blocks are 0-based
/// indexes into it with the end exclusive; line numbers shown to people are
/// 1-based.
using Lines = std::vector<std::string>;

/// One flag per line; true marks a line that readers skip (inside a code
/// fence, or inside an HTML comment).
using LineMask = std::vector<bool>;

/// `text` split at every line feed, with one carriage return removed from
/// the end of each line. An empty text gives one empty line; a final line
/// feed gives a last empty line.
Lines SplitRoadmapLines(std::string_view text);

/// The lines of `text` as SplitRoadmapLines gives them, one at a time and
/// as views into `text`, for scans that need no copy of the lines.
struct RoadmapLineIter {
  std::string_view rest;
  bool done = false;
  /// Sets `*line` to the next line; false when none is left.
  bool Next(std::string_view* line);
};

}  // namespace vorlane::roadmapdoc
