#pragma once
// The JSON writer: compact or indented output with the escaping rules the
// program's JSON files and reports use. Reading is done with nlohmann.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace vorlane::json {

/// How a value is written.
struct Style {
  bool indent = false;      ///< two-space indentation, ": " after keys
  bool escape_html = true;  ///< write <, > and & as \u003c, \u003e, \u0026
};

/// `v` as JSON text without a final newline; object keys in byte order.
std::string Write(const nlohmann::json& v, Style style = {});

/// `v` as JSON text without a final newline; object members in insertion
/// order.
std::string Write(const nlohmann::ordered_json& v, Style style = {});

/// `text` decoded into a generic value, as tolerant as the harnesses and
/// tools that share these files: invalid UTF-8 bytes inside strings become
/// U+FFFD instead of failing. A leading byte-order mark, nesting deeper than
/// 10000 levels and anything but one JSON value with surrounding white space
/// fail with the parser's description of the problem.
Result<nlohmann::json> Decode(std::string_view text);

/// A parser exception's what() text without the library's leading
/// "[json.exception.<kind>.<id>] " tag.
std::string ExceptionMessage(std::string_view what);

/// `s` as one JSON string literal, quotes included. Invalid UTF-8 bytes
/// become \ufffd.
std::string QuoteString(std::string_view s, bool escape_html);

/// `d` as a JSON number with the shortest digits that read back to `d`:
/// plain notation for 1e-6 <= |d| < 1e21, exponent form otherwise ("1e+21",
/// "1e-7"). NaN and infinities give "null".
std::string FormatFloat(double d);

}  // namespace vorlane::json
