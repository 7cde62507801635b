#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

Lines SplitRoadmapLines(std::string_view text) {
  Lines lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace vorlane::roadmapdoc
