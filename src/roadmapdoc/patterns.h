#pragma once
// The grammar's regular expressions, each compiled on first use and shared
// read-only by every thread afterwards. Internal to roadmapdoc.
#include <string_view>

namespace re2 {
class RE2;
}

namespace vorlane::roadmapdoc {

/// "^## Wave (\S+) ": a wave heading; the group is the label.
const re2::RE2& waveHeadingRe();
/// "^\d+(?:-?[a-zA-Z0-9]+)?$": a valid wave label.
const re2::RE2& waveLabelRe();
/// "^### (ML-\S+)": an ML heading; the group is the ML id.
const re2::RE2& mlHeadingRe();
/// "^\*\*Status:\*\*(.*)$": an ML status line; the group is the status.
const re2::RE2& statusLineRe();
/// The acceptance header, English or Portuguese, case-sensitive.
const re2::RE2& acceptanceHeaderRe();
/// "^- \[.\]": any checkbox.
const re2::RE2& anyBoxRe();
/// "^- \[[xX]\]": a checked box.
const re2::RE2& checkedBoxRe();
/// "^- \[ \]": an unchecked box.
const re2::RE2& uncheckedBoxRe();
/// "^\*\*": a line that ends an acceptance section.
const re2::RE2& boldLineRe();
/// "^\*\*Gates da wave:\*\*": the gate block header.
const re2::RE2& gatesHeaderRe();
/// "^ {2,}Caducou:\s*\S": a lapsed line.
const re2::RE2& lapsedLineRe();

/// Searches `re` in `line` (patterns are searched, not matched whole). An
/// invalid UTF-8 byte counts as one character that is not white space, so
/// such a line matches as any other would. When `group` is given it
/// receives the first group, a view into `line`.
bool SearchLine(const re2::RE2& re, std::string_view line, std::string_view* group = nullptr);

}  // namespace vorlane::roadmapdoc
