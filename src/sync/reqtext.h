#pragma once
// The few lines of a REQ that tracker sync reads and the one it writes:
// pure functions over the REQ's whole text, lines split at LF.
#include <string>
#include <string_view>

namespace vorlane::sync {

/// Whether the first line holding "| Status:" also holds "Status: Open".
/// No such line: not open.
bool isStatusOpen(std::string_view text);

/// The value of the first line that, trimmed, begins with "| <field>:",
/// trimmed; "" when there is none.
std::string extractField(std::string_view text, std::string_view field);

/// The rest of the first line beginning "# REQ: ", as written; "" when none.
std::string extractREQTitle(std::string_view text);

/// The lines under "## Motivation" (or "## Motivação") up to the next "## "
/// heading, joined by LF and trimmed; "" without the heading. A CR before
/// an LF is dropped; a line of 65,536 bytes or more ends the reading.
std::string extractMotivation(std::string_view text);

/// `text` with the link line "| <field>: <id>": in place of the first line
/// that, trimmed, begins with "| <field>:", else right after the first line
/// holding "| Status:". Every other byte stays.
std::string injectField(std::string_view text, std::string_view field, std::string_view id);

}  // namespace vorlane::sync
