#include "config/yaml_scalar.h"

#include <cstdio>

#include "base/text.h"

namespace vorlane::config {

namespace {

// Characters YAML allows unescaped inside a scalar (tab aside, which is
// escaped for clarity); U+FEFF is kept out since a reader may take it for a
// byte-order mark.
bool RawAllowed(char32_t r) {
  if (r >= 0x20 && r <= 0x7E) return true;
  if (r < 0xA0) return false;  // C0 and C1 controls, DEL, and NEL (a line break)
  if (r == 0x2028 || r == 0x2029 || r == 0xFEFF) return false;
  if (r >= 0xD800 && r <= 0xDFFF) return false;
  return r != 0xFFFE && r != 0xFFFF && r <= 0x10FFFF;
}

bool Indicator(char c) {
  switch (c) {
    case '-': case '?': case ':': case ',': case '[': case ']': case '{': case '}':
    case '#': case '&': case '*': case '!': case '|': case '>': case '\'': case '"':
    case '%': case '@': case '`':
      return true;
    default:
      return false;
  }
}

bool PlainSafe(std::string_view s) {
  if (Indicator(s.front()) || s.front() == ' ' || s.back() == ' ' || s.back() == ':')
    return false;
  for (size_t i = 0; i < s.size();) {
    text::Rune r = text::DecodeRune(s, i);
    if ((r.value == 0xFFFD && r.size == 1) || !RawAllowed(r.value)) return false;
    if (r.value == ':' && i + 1 < s.size() && s[i + 1] == ' ') return false;  // a key
    if (r.value == '#' && i > 0 && s[i - 1] == ' ') return false;            // a comment
    i += r.size;
  }
  return true;
}

}  // namespace

std::string YAMLDoubleQuoted(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    text::Rune r = text::DecodeRune(s, i);
    i += r.size;
    switch (r.value) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\0': out += "\\0"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\v': out += "\\v"; continue;
      case '\f': out += "\\f"; continue;
      case '\r': out += "\\r"; continue;
      case 0x1B: out += "\\e"; continue;
      default: break;
    }
    if (RawAllowed(r.value)) {
      text::AppendRune(out, r.value);  // invalid bytes were decoded as U+FFFD
      continue;
    }
    char buf[16];
    if (r.value <= 0xFF)
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(r.value));
    else if (r.value <= 0xFFFF)
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(r.value));
    else
      std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(r.value));
    out += buf;
  }
  return out + "\"";
}

std::string YAMLScalar(std::string_view s) {
  if (s.empty() || PlainSafe(s)) return std::string(s);
  return YAMLDoubleQuoted(s);
}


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

std::string QuotedScalar(std::string_view text) { return YAMLDoubleQuoted(text); }

std::string FrontmatterValue(std::string_view text) {
  if (text.empty() || ResolvesToNonString(text)) return QuotedScalar(text);
  // Bare when the plain-scalar test leaves it as it is; quoted otherwise.
  return YAMLScalar(text);
}

}  // namespace vorlane::config
