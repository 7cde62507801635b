#include "generators/names.h"

#include "base/text.h"
#include "base/timefmt.h"

namespace vorlane::generators {

std::string toSlug(std::string_view title) {
  // Invalid UTF-8 would make the decomposition give up on the whole title;
  // such a byte ends up as a separator anyway, so a blank stands in for it.
  std::string clean;
  clean.reserve(title.size());
  for (size_t i = 0; i < title.size();) {
    text::Rune r = text::DecodeRune(title, i);
    if (r.value == 0xFFFD && r.size == 1)
      clean += ' ';
    else
      clean.append(title.substr(i, r.size));
    i += r.size;
  }
  const std::string lower =
      text::ToLower(text::StripNonspacingMarks(clean, text::NormForm::kNFKD));
  std::string slug;
  slug.reserve(lower.size());
  bool in_run = false;
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (in_run && !slug.empty()) slug += '-';
      in_run = false;
      slug += c;
    } else {
      in_run = true;  // a run at the very start or end leaves no dash
    }
  }
  return slug;
}

std::string slugToTitle(std::string_view slug) {
  std::string title;
  title.reserve(slug.size());
  bool part_start = true;
  for (char c : slug) {
    if (c == '-') {
      title += ' ';
      part_start = true;
      continue;
    }
    if (part_start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    part_start = false;
    title += c;
  }
  return title;
}

std::string documentDate() { return timefmt::LocalDate(generatorsNow()); }

}  // namespace vorlane::generators
