#include "generators/yaml_scalar.h"

#include "config/yaml_scalar.h"

namespace vorlane::generators {

namespace {

// Plain texts that a YAML 1.1 or 1.2 reader with type resolution turns into
// null, a boolean or a merge/value key. Numbers, dates and times are caught
// by their first character instead (see ResolvesToNonString).
bool ReservedWord(std::string_view s) {
  static constexpr std::string_view kWords[] = {
      "~",     "null",  "Null",  "NULL", "y",   "Y",   "yes", "Yes",  "YES",
      "n",     "N",     "no",    "No",   "NO",  "true", "True", "TRUE", "false",
      "False", "FALSE", "on",    "On",   "ON",  "off", "Off", "OFF",  "=",
      "<<"};
  for (std::string_view w : kWords)
    if (s == w) return true;
  return false;
}

// True when a plain scalar could be read as something other than a string.
// Every number, date, time, .inf and .nan begins with a digit, a '+', a '.'
// or a '-' (which the plain test already quotes); quoting all of them is
// harmless and needs no grammar of numbers.
bool ResolvesToNonString(std::string_view s) {
  if (ReservedWord(s)) return true;
  const char c = s.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '.';
}

}  // namespace

std::string QuotedScalar(std::string_view text) { return config::YAMLDoubleQuoted(text); }

std::string FrontmatterValue(std::string_view text) {
  if (text.empty() || ResolvesToNonString(text)) return QuotedScalar(text);
  // Bare when the plain-scalar test leaves it as it is; quoted otherwise.
  return config::YAMLScalar(text);
}

}  // namespace vorlane::generators
