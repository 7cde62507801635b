/*
 * Parses YYYY-MM-DD dates with full calendar checks and derives REQ and roadmap creation dates,
 * trying the frontmatter date field first and the file's base name second. hasDateShape checks
 * only the pattern, then digits and parseDate validate month and day. A well-shaped but impossible
 * date such as 2026-02-30 therefore yields nothing. The two cut-offs are fixed Dates, compared
 * through Date's default ordering.
 */
#include "project/dates.h"

#include <fmt/format.h>

#include "base/path.h"
#include "base/text.h"
#include "project/docreaders.h"

namespace vorlane::project {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// True when `s` starts with the shape dddd-dd-dd (ASCII digits).
bool hasDateShape(std::string_view s) {
  if (s.size() < 10) return false;
  for (size_t i = 0; i < 10; ++i) {
    bool dash = i == 4 || i == 7;
    if (dash ? s[i] != '-' : !isDigit(s[i])) return false;
  }
  return true;
}

// Callers pass only ASCII digits that hasDateShape has already checked; "09" gives 9.
int digits(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1 to 12, which parseDate checks before calling this.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

/// The frontmatter date of a document, when its first ten characters parse.
std::optional<Date> frontmatterDate(std::string_view text) {
  // Space is trimmed first, then quotes and backquotes, so "`2026-03-01`" in quotes gives
  // 2026-03-01. Only the first ten characters are parsed, so a trailing time such as T10:00 is
  // ignored.
  std::string value = text::Trim(text::TrimSpace(extractFrontmatterField(text, "date")), "\"'`");
  if (value.size() < 10) return std::nullopt;
  return parseDate(std::string_view(value).substr(0, 10));
}

}  // namespace

std::string Date::String() const { return fmt::format("{:04d}-{:02d}-{:02d}", year, month, day); }

std::optional<Date> parseDate(std::string_view s) {
  // The size check is needed because hasDateShape looks only at the first ten characters; without
  // it, "2026-01-05T" would pass.
  if (s.size() != 10 || !hasDateShape(s)) return std::nullopt;
  Date d{digits(s.substr(0, 4)), digits(s.substr(5, 2)), digits(s.substr(8, 2))};
  if (d.month < 1 || d.month > 12) return std::nullopt;
  if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

std::optional<Date> reqCreationDate(std::string_view text, std::string_view path) {
  // A frontmatter date that fails to parse falls through to the file name instead of ending the
  // search.
  if (auto d = frontmatterDate(text)) return d;
  std::string base = path::Base(path);
  // The date must directly follow a case-sensitive REQ- at the start; REQ-2026-09-10-x.md yields
  // 2026-09-10.
  if (base.compare(0, 4, "REQ-") != 0 || !hasDateShape(std::string_view(base).substr(4)))
    return std::nullopt;
  return parseDate(std::string_view(base).substr(4, 10));
}

std::optional<Date> RoadmapCreationDate(std::string_view text, std::string_view path) {
  if (auto d = frontmatterDate(text)) return d;
  std::string base = path::Base(path);
  // Every ten-character window is tried from the left; the loop bound stops at the last window
  // that fits.
  for (size_t i = 0; i + 10 <= base.size(); ++i) {
    std::string_view candidate = std::string_view(base).substr(i, 10);
    // Only the first date-shaped text counts, even when it is no real date.
    if (hasDateShape(candidate)) return parseDate(candidate);
  }
  return std::nullopt;
}

Date reqRoadmapCutoffDate() { return Date{2026, 9, 3}; }

bool reqIsGrandfathered(std::string_view text, std::string_view path) {
  std::optional<Date> d = reqCreationDate(text, path);
  // An unknown date is never grandfathered.
  return d.has_value() && *d < reqRoadmapCutoffDate();
}

Date RoadmapWave0CutoffDate() { return Date{2026, 9, 18}; }

}  // namespace vorlane::project
