/*
 * Evaluates the acceptance block of one ML. acceptanceHeader finds the header and the bounds of
 * its section. AcceptanceEvaluateFull then sorts each unfenced box line into met, unmet, unknown
 * or lapsed. An unchecked box is lapsed only when the next line matches the lapsed pattern and
 * lies outside HTML comments. Because of that, the comment mask is built lazily, only when a
 * candidate appears, and extractLapsedReason turns the lapsed line into a bounded reason.
 */
#include "roadmapdoc/acceptance.h"

#include <algorithm>

#include "base/text.h"
#include "roadmapdoc/patterns.h"

namespace vorlane::roadmapdoc {

namespace {

constexpr size_t kMaxReasonRunes = 120;

bool Masked(const LineMask& mask, int i) {
  // Out-of-range indices, negative ones included, read as unmasked, so an empty or short mask
  // masks nothing.
  return i >= 0 && static_cast<size_t>(i) < mask.size() && mask[i];
}

/// The HTML comment mask of lines [0, upto); the state of a line depends
/// only on the lines before it, so a prefix is exact.
LineMask CommentMaskPrefix(const Lines& lines, const LineMask& fence, size_t upto) {
  upto = std::min(upto, lines.size());
  LineMask mask(upto, false);
  bool in_comment = false;
  for (size_t i = 0; i < upto; ++i) {
    if (Masked(fence, static_cast<int>(i))) continue;
    const std::string& line = lines[i];
    if (in_comment || line.find("<!--") != std::string::npos) {
      mask[i] = true;
      // The state stays open until a line holding "-->". A line with both markers opens and closes
      // on itself, so "<!-- x -->" masks only its own line.
      in_comment = line.find("-->") == std::string::npos;
    }
  }
  return mask;
}

}  // namespace

LineMask htmlCommentMask(const Lines& lines, const LineMask& fence) {
  return CommentMaskPrefix(lines, fence, lines.size());
}

AcceptanceSection acceptanceHeader(const Lines& lines, const LineMask& fence, int start, int end) {
  const int n = static_cast<int>(lines.size());
  start = std::clamp(start, 0, n);
  const int stop = std::clamp(end, start, n);
  for (int i = start; i < stop; ++i) {
    if (Masked(fence, i) || !SearchLine(acceptanceHeaderRe(), lines[i])) continue;
    for (int j = i + 1; j < stop; ++j)
      if (!Masked(fence, j) && SearchLine(boldLineRe(), lines[j])) return {i, j};
    // Without a later bold line, the section runs to the caller's end, which is returned
    // unclamped.
    return {i, end};
  }
  return {-1, end};
}

AcceptanceEval AcceptanceEvaluateFull(const Lines& lines, const LineMask& fence,
                                      const MLBlock& ml) {
  AcceptanceEval eval;
  AcceptanceSection section = acceptanceHeader(lines, fence, ml.Start, ml.End);
  if (section.header < 0) return eval;
  // section.end can be the caller's unclamped end, so it is bounded by the line count here.
  const int stop = std::min(section.end, static_cast<int>(lines.size()));
  // The comment mask is only needed for candidate lapsed lines, which are
  // rare: build it on first need, over the lines up to the section end.
  LineMask comments;
  bool have_comments = false;
  for (int i = section.header + 1; i < stop; ++i) {
    if (Masked(fence, i) || !SearchLine(anyBoxRe(), lines[i])) continue;
    if (SearchLine(checkedBoxRe(), lines[i])) {
      ++eval.Met;
    } else if (!SearchLine(uncheckedBoxRe(), lines[i])) {
      ++eval.Unmet;
      // i + 1 turns the 0-based index into the 1-based line that is reported.
      eval.UnrecognizedLines.push_back(i + 1);
    } else {
      const int next = i + 1;
      bool lapsed = false;
      // The lapsed line must lie inside the section, so a box on the section's last line can never
      // lapse.
      if (next < stop && !Masked(fence, next) && SearchLine(lapsedLineRe(), lines[next])) {
        if (!have_comments) {
          comments = CommentMaskPrefix(lines, fence, static_cast<size_t>(stop));
          have_comments = true;
        }
        lapsed = !Masked(comments, next);
      }
      if (lapsed) {
        ++eval.Lapsed;
        eval.LapsedReasons.push_back(extractLapsedReason(lines[next], next + 1));
      } else {
        ++eval.Unmet;
      }
    }
    // Any box line, even one with an unknown mark, marks the block as present. A header with no
    // boxes leaves HasBlock false.
    eval.HasBlock = true;
  }
  return eval;
}

LapsedReason extractLapsedReason(std::string_view line, int line_number) {
  constexpr std::string_view kLabel = "Caducou:";
  size_t at = line.find(kLabel);
  std::string reason = at == std::string_view::npos
                           ? std::string()
                           : text::TrimSpace(line.substr(at + kLabel.size()));
  if (text::RuneCount(reason) > kMaxReasonRunes) {
    size_t cut = 0;
    // Advances the byte offset rune by rune so the cut never splits a UTF-8 sequence. For example,
    // 121 two-byte runes are cut at byte 240.
    for (size_t k = 0; k < kMaxReasonRunes; ++k) cut += text::DecodeRune(reason, cut).size;
    reason.resize(cut);
    reason += "\u2026";
  }
  return {line_number, std::move(reason)};
}

}  // namespace vorlane::roadmapdoc
