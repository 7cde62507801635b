#pragma once
// A light JSON reader for hook payloads: it checks that a text is one valid
// JSON value and hands out members and elements as raw JSON text, decoding
// only the strings that are asked for. No tree is built, so a guard pays
// only for what it looks at.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::guard::jsonview {

/// Succeeds when `text` is exactly one JSON value with optional white space
/// (space, tab, carriage return, line feed) around it. Strings may hold any
/// bytes but control characters; nesting deeper than 10000 levels fails.
Status Validate(std::string_view text);

/// `raw` without the JSON white space around it.
std::string_view TrimBlank(std::string_view raw);

/// One member of an object: its decoded name and its raw value text.
struct Member {
  std::string name;
  std::string_view raw;
};

/// The members of the object `raw`, in document order (a repeated name
/// appears each time; callers take the last). Fails when `raw` is not one
/// valid JSON object.
Result<std::vector<Member>> Object(std::string_view raw);

/// The raw value of the last member named `name`, or nullptr.
const std::string_view* Find(const std::vector<Member>& members, std::string_view name);

/// The elements of the array `raw` as raw texts, in order. Fails when `raw`
/// is not one valid JSON array.
Result<std::vector<std::string_view>> Array(std::string_view raw);

/// The string the JSON string literal `raw` stands for: escapes resolved, a
/// lone surrogate escape and every invalid UTF-8 byte replaced by U+FFFD.
/// Fails when `raw` is not one valid string literal.
Result<std::string> String(std::string_view raw);

/// True when the trimmed raw value is exactly `null`.
inline bool IsNull(std::string_view raw) { return TrimBlank(raw) == "null"; }

/// The first byte of the trimmed raw value ('\0' when empty).
inline char Kind(std::string_view raw) {
  std::string_view t = TrimBlank(raw);
  return t.empty() ? '\0' : t.front();
}

}  // namespace vorlane::guard::jsonview
