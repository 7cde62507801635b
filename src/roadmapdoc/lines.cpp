/*
 * Splits roadmap text into lines: RoadmapLineIter yields views one at a time, and
 * SplitRoadmapLines copies each into a vector.
 */
#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

Lines SplitRoadmapLines(std::string_view text) {
  Lines lines;
  RoadmapLineIter it{text};
  for (std::string_view line; it.Next(&line);) lines.emplace_back(line);
  return lines;
}

bool RoadmapLineIter::Next(std::string_view* line) {
  if (done) return false;
  size_t nl = rest.find('\n');
  if (nl == std::string_view::npos) {
    *line = rest;
    done = true;
  } else {
    *line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
  }
  // Only one trailing CR is removed, so CRLF and LF texts give the same lines.
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

}  // namespace vorlane::roadmapdoc
