#pragma once
// Small readers of governance document texts shared by the whole validator:
// frontmatter fields, REQ and ADR status, the blocking-ADR list and the squad.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "project/frontmatter.h"

namespace vorlane::project {

/// FrontmatterField: the validator's reading of a frontmatter key.
inline std::string extractFrontmatterField(std::string_view text, std::string_view field) {
  return FrontmatterField(text, field);
}

/// True when the first status line with a value ("status:" in any case) or
/// the first "| Status: " header cell, whichever comes first, says "done"
/// in any case. Empty status lines are passed over.
bool reqStatusIsDone(std::string_view text);

/// True when the first status line (even with an empty value) or the first
/// "| Status: " header cell, whichever comes first, says "open" in any case.
bool reqStatusIsOpen(std::string_view text);

/// The value that decides reqStatusIsDone, as written; empty when none.
std::string reqStatusValue(std::string_view text);

/// The frontmatter `status` when not empty; otherwise the value of the
/// first "| Status: " cell (up to " |" or the end of its line, trimmed);
/// otherwise empty.
std::string resolveAdrStatus(std::string_view text);

/// True for "Draft" and "Proposed" in any letter case; every other status,
/// the empty one included, counts as accepted.
bool statusIsNotAccepted(std::string_view status);

/// The ADR names listed in the "## Blocked by ADRs" section of the REQ file
/// at `path`: the first word of each "- " item when it ends with ".md", as
/// written and in document order. The section opens at a line that is
/// exactly "## Blocked by ADRs" and ends at the next line starting "## ".
/// Fails with readRegularFile's error.
Result<std::vector<std::string>> parseBlockedADRs(const std::string& path);

/// The squad of the roadmap at `path`: the rest of the first line that,
/// trimmed, begins with "squad:" (case-sensitive), trimmed of white space
/// only (quotes stay). Empty when there is no such line or the file cannot
/// be read as a regular file.
std::string parseSquadFromFrontmatter(const std::string& path);

}  // namespace vorlane::project
