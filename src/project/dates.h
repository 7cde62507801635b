#pragma once
// Creation dates of REQs and roadmaps (frontmatter `date`, else the date in
// the file name) and the cut-off dates that exempt older documents from
// newer rules.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::project {

/// A calendar date (midnight UTC of that day); compares chronologically.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Date&) const = default;
  /// The date written YYYY-MM-DD.
  std::string String() const;
};

/// `s` read as exactly YYYY-MM-DD (ASCII digits, month 01-12, a day that
/// exists in that month); nothing otherwise.
std::optional<Date> parseDate(std::string_view s);

/// The date of a REQ: the first ten characters of its frontmatter `date`
/// (quotes and backquotes stripped) when they form a date, else the date
/// after "REQ-" at the start of the file's base name, else unknown.
std::optional<Date> reqCreationDate(std::string_view text, std::string_view path);

/// The date of a roadmap: as reqCreationDate, but the file-name fallback
/// takes the first YYYY-MM-DD found anywhere in the base name.
std::optional<Date> RoadmapCreationDate(std::string_view text, std::string_view path);

/// The date before which REQs need no roadmap (2026-09-03).
Date reqRoadmapCutoffDate();

/// True when the REQ's date is known and strictly before 2026-09-03.
bool reqIsGrandfathered(std::string_view text, std::string_view path);

/// The date before which roadmaps need no Wave 0 (2026-09-18).
Date RoadmapWave0CutoffDate();

}  // namespace vorlane::project
