#pragma once
// Reading one key of a document's frontmatter, the "---" block at its top.
// The commands have grown three readings of that block, kept side by side
// because documents already committed are read each way: the validator's
// (the block closed by the first line feed followed by "---", the key in its
// exact case), the document commands' (the block opened and closed by lines
// that are "---" once trimmed, the key in its exact case) and the link
// keepers' (the same block, the key in any case). Each value is trimmed of
// white space, then of surrounding double and single quotes.
#include <string>
#include <string_view>

namespace vorlane::project {

/// The value of `key` as the validator reads it: `text` must start with
/// "---" (nothing before it) and the block ends at the first line feed
/// followed by "---"; the first line that, trimmed, begins with `key` + ":"
/// (exact case) gives the rest of it. Empty when the text has no closed
/// block or the block no such line.
std::string FrontmatterField(std::string_view text, std::string_view key);

/// The value of `key` as the document commands read it: the first line,
/// trimmed, must be "---"; the block runs to the next line that is "---"
/// once trimmed, or to the end; the first line that, trimmed, begins with
/// `key` + ":" (exact case) gives the rest of it. Empty when none.
std::string FrontmatterLineField(std::string_view text, std::string_view key);

/// As FrontmatterLineField, but the key of a line is the text before its
/// first ":", trimmed, compared with `key` in any letter case.
std::string FrontmatterFieldAnyCase(std::string_view text, std::string_view key);

}  // namespace vorlane::project
