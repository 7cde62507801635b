#include "roadmapdoc/patterns.h"

#include <string>

#include <re2/re2.h>

#include "base/text.h"

namespace vorlane::roadmapdoc {

// Function-local statics: compiled once, on first use, thread-safely; never
// at start-up. RE2 objects are safe for concurrent matching.
#define VORLANE_ROADMAP_PATTERN(name, literal) \
  const re2::RE2& name() {                     \
    static const re2::RE2 re(literal);         \
    return re;                                 \
  }

VORLANE_ROADMAP_PATTERN(waveHeadingRe, R"(^## Wave (\S+) )")
VORLANE_ROADMAP_PATTERN(waveLabelRe, R"(^\d+(?:-?[a-zA-Z0-9]+)?$)")
VORLANE_ROADMAP_PATTERN(mlHeadingRe, R"(^### (ML-\S+))")
VORLANE_ROADMAP_PATTERN(statusLineRe, R"(^\*\*Status:\*\*(.*)$)")
VORLANE_ROADMAP_PATTERN(acceptanceHeaderRe,
                        R"(^\*\*(?:Acceptance criteria|Crit[eé]rios de aceite):\*\*)")
VORLANE_ROADMAP_PATTERN(anyBoxRe, R"(^- \[.\])")
VORLANE_ROADMAP_PATTERN(checkedBoxRe, R"(^- \[[xX]\])")
VORLANE_ROADMAP_PATTERN(uncheckedBoxRe, R"(^- \[ \])")
VORLANE_ROADMAP_PATTERN(boldLineRe, R"(^\*\*)")
VORLANE_ROADMAP_PATTERN(gatesHeaderRe, R"(^\*\*Gates da wave:\*\*)")
VORLANE_ROADMAP_PATTERN(lapsedLineRe, R"(^ {2,}Caducou:\s*\S)")

#undef VORLANE_ROADMAP_PATTERN

bool SearchLine(const re2::RE2& re, std::string_view line, std::string_view* group) {
  re2::StringPiece sub[2];
  // RE2 refuses to report more groups than a pattern has.
  const int nsub = group != nullptr && re.NumberOfCapturingGroups() >= 1 ? 2 : 0;
  if (group != nullptr) *group = std::string_view();
  if (text::ValidUTF8(line)) {
    if (!re.Match(re2::StringPiece(line.data(), line.size()), 0, line.size(),
                  re2::RE2::UNANCHORED, sub, nsub))
      return false;
    if (nsub > 0 && sub[1].data() != nullptr)
      *group = std::string_view(sub[1].data(), sub[1].size());
    return true;
  }
  // RE2 lets no character class match an invalid byte. Stand each one in
  // with a control byte that `.` and `\S` match and no pattern names, so the
  // copy has the same length and the group maps back by offset.
  std::string copy(line);
  for (size_t i = 0; i < line.size();) {
    text::Rune r = text::DecodeRune(line, i);
    if (r.value == 0xFFFD && r.size == 1) copy[i] = '\x01';
    i += r.size;
  }
  if (!re.Match(re2::StringPiece(copy), 0, copy.size(), re2::RE2::UNANCHORED, sub, nsub))
    return false;
  if (nsub > 0 && sub[1].data() != nullptr)
    *group = line.substr(static_cast<size_t>(sub[1].data() - copy.data()), sub[1].size());
  return true;
}

}  // namespace vorlane::roadmapdoc
