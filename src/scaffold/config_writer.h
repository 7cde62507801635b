#pragma once
// vorlane.yaml as the scaffold writes it: the whole text for a new project,
// or, for a project that has one, only the top-level blocks it lacks,
// appended at its end. What the user wrote is never rewritten or reordered.
#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

/// One top-level block of a configuration text: the key line with the
/// comment lines (and one blank line) right above it, and any indented
/// lines below it.
struct configBlock {
  std::string key;   ///< the key line up to its first ":"
  std::string text;  ///< the block's lines, ending in a line feed
};

/// The configuration text for `cfg`, dated `today` (YYYY-MM-DD); the
/// lenient deadline is `cfg.LenientUntil` as a local date.
std::string vorlaneConfigText(const harness::ScaffoldConfig& cfg, std::string_view today);

/// The top-level keys `text` sets: every line that starts with neither a
/// blank, a tab nor "#" gives the part before its first ":", without the
/// blanks before the colon (the loader reads "rules :" as rules too).
std::set<std::string> presentTopLevelKeys(std::string_view text);

/// The top-level blocks of `text`, in text order; empty when no line is a
/// key line.
std::vector<configBlock> parseConfigBlocks(std::string_view text);

/// Writes vorlane.yaml in the project root, or appends the blocks it lacks.
/// Prints "  ✓ vorlane.yaml" whenever it writes.
Status writeVorlaneConfig(const harness::ScaffoldConfig& cfg, std::ostream& out);

}  // namespace vorlane::scaffold
