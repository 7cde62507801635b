#pragma once
// Writing texts into YAML (vorlane.yaml, the frontmatter of governance
// documents) so that a reader gets them back unchanged.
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

/// `text` between double quotes with the escapes YAML needs (\" and \\,
/// control characters as \n, \t, \xNN and the like); printable characters
/// of any script stay as they are. For frontmatter slots that are always
/// quoted.
std::string QuotedScalar(std::string_view text);

/// `text` as a frontmatter value read back as that very text by every YAML
/// reader: bare when it is a plain scalar that no YAML 1.1 or 1.2 schema
/// takes for anything but a string, otherwise `QuotedScalar`. So "yes",
/// "~", "null", "03", "1.5", the empty text, texts with ": " or " #" and
/// texts that begin with an indicator character are quoted.
std::string FrontmatterValue(std::string_view text);

}  // namespace vorlane::config
