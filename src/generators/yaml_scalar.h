#pragma once
// Values written into the YAML frontmatter of governance documents, so that
// any YAML reader (and our own) gets back exactly the text that was meant.
#include <string>
#include <string_view>

namespace vorlane::generators {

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

}  // namespace vorlane::generators
