#pragma once
// The version sections of a changelog text: splitting, lookup by version and
// rendering one section back as Markdown. Pure text operations, so they serve
// a file on disk as well as a changelog read from a commit.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::changelog {

/// One version section of a changelog.
struct Section {
  std::string Version;  ///< the text between the brackets of the heading
  std::string Date;     ///< the heading's YYYY-MM-DD date as written, or ""
  std::string Body;     ///< the lines after the heading up to the next one, joined by "\n"
  bool operator==(const Section&) const = default;
};

/// The sections of `text` in document order. A section starts at a line
/// beginning with "## [<version>]", optionally followed by " - YYYY-MM-DD";
/// anything may follow (a date of another form is simply not taken). Lines
/// are split at "\n" only, so a "\r" stays part of its line. Lines before
/// the first heading belong to no section. Never fails.
std::vector<Section> ParseSections(std::string_view text);

/// The first section whose version equals `version` without one leading
/// "v" or "V", or else equals `version` as given (both exact, tried section
/// by section). Fails (kNotFound) with "version <%q version> not found in
/// CHANGELOG.md".
Result<Section> FindVersion(const std::vector<Section>& sections, std::string_view version);

/// "## [<version>]", " - <date>" when the date is not empty, a blank line,
/// and `body` without its leading and trailing "\n" followed by one "\n".
std::string FormatSection(std::string_view version, std::string_view date, std::string_view body);

}  // namespace vorlane::changelog
