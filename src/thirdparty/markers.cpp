/*
 * Finds governance-section headings in third-party Markdown. CheckMarkers unwraps HTML comments to
 * their inner text and drops closed fenced code blocks through removeFencedBlocks. It then applies
 * NFKC and lower-casing, collapses white space on each line and compares each heading's text,
 * whole, with kBoundaryMarkers.
 */
#include "thirdparty/markers.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/text.h"

namespace vorlane::thirdparty {

namespace {

// In these patterns \s is ASCII white space only (tab, line feed, form
// feed, carriage return, space), as RE2 reads it.
const re2::RE2& CommentPattern() {
  // Non-greedy with (?s), so each comment ends at its first "-->", even across lines.
  static const re2::RE2 re(R"((?s)<!--(.*?)-->)");
  return re;
}

const re2::RE2& FenceOpener() {
  // An opener may follow leading white space; the run is captured so the closer can be matched to
  // its character and length.
  static const re2::RE2 re(R"(^\s*(`{3,}|~{3,}))");
  return re;
}

const re2::RE2& HeadingPattern() {
  // Takes the text after one to six '#' and at least one blank; seven '#' cannot match, because
  // the seventh is not white space.
  static const re2::RE2 re(R"(^#{1,6}\s+(.*)$)");
  return re;
}

const re2::RE2& SpaceRun() {
  static const re2::RE2 re(R"(\s+)");
  return re;
}

}  // namespace

std::string removeFencedBlocks(std::string_view text) {
  std::vector<std::string> out, held;
  bool inside = false;
  char fence = 0;
  size_t run = 0;
  for (const std::string& line : text::Split(text, "\n")) {
    if (!inside) {
      std::string opener;
      if (re2::RE2::PartialMatch(line, FenceOpener(), &opener)) {
        inside = true;
        fence = opener[0];
        run = opener.size();
        // The lines of an open block are held back so they can be put back if it never closes.
        held = {line};
      } else {
        out.push_back(line);
      }
      continue;
    }
    held.push_back(line);
    const std::string trimmed = text::TrimSpace(line);
    // A closer holds only the fence character, at least as many times: after "````", a "```" does
    // not close but "`````" does, and "```md" never closes.
    if (trimmed.size() >= run &&
        std::all_of(trimmed.begin(), trimmed.end(), [&](char c) { return c == fence; })) {
      inside = false;
      held.clear();
    }
  }
  // For a block never closed, its lines go back in their order.
  if (inside) out.insert(out.end(), held.begin(), held.end());
  return text::Join(out, "\n");
}

std::vector<std::string> CheckMarkers(std::string_view content) {
  std::string work(content);
  // Comments are unwrapped before fences are removed, so a comment's inner text is checked like
  // any other line.
  re2::RE2::GlobalReplace(&work, CommentPattern(), "\\1");
  work = removeFencedBlocks(work);
  work = text::ToLower(text::Normalize(work, text::NormForm::kNFKC));
  std::vector<std::string> found;
  for (std::string line : text::Split(work, "\n")) {
    re2::RE2::GlobalReplace(&line, SpaceRun(), " ");
    line = text::TrimSpace(line);
    std::string heading;
    if (!re2::RE2::FullMatch(line, HeadingPattern(), &heading)) continue;
    for (std::string_view marker : kBoundaryMarkers) {
      if (heading != marker) continue;
      // Each marker is listed once, at its first heading.
      if (std::find(found.begin(), found.end(), marker) == found.end())
        found.emplace_back(marker);
    }
  }
  return found;
}

}  // namespace vorlane::thirdparty
