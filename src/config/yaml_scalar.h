#pragma once
// Writing texts into vorlane.yaml so that the reader gets them back unchanged.
#include <string>
#include <string_view>

namespace vorlane::config {

/// `text` as a YAML scalar for a block mapping value or sequence item: bare
/// when YAML reads it back as exactly `text` (the empty text stays empty,
/// which the reader takes as the empty text), otherwise `YAMLDoubleQuoted`.
std::string YAMLScalar(std::string_view text);

/// `text` between double quotes with the escapes YAML needs: \\ and \" for
/// backslash and quote, \t \n \r and the like for control characters, \uXXXX
/// for other characters YAML does not allow raw; invalid UTF-8 bytes become
/// U+FFFD. Printable characters of any script stay as they are.
std::string YAMLDoubleQuoted(std::string_view text);

}  // namespace vorlane::config
