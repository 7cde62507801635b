/*
 * Writes nlohmann values as JSON text with its own escaping and number layout, and decodes text
 * with the library after preparing it. AppendValue walks a value recursively, sending strings and
 * keys through AppendQuoted and doubles through AppendFloat. Both Write overloads share that
 * template, so their output differs only in the member order the container iterates in. Decode
 * replaces invalid UTF-8 bytes, counts bracket nesting outside strings, then parses and turns
 * library exceptions into errors through ExceptionMessage.
 */
#include "base/json.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/text.h"

namespace vorlane::json {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

void AppendQuoted(std::string& out, std::string_view s, bool escape_html) {
  out.push_back('"');
  size_t start = 0;  // first byte not yet copied
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      bool html = b == '<' || b == '>' || b == '&';
      if (b >= 0x20 && b != '"' && b != '\\' && !(html && escape_html)) {
        ++i;
        continue;
      }
      out.append(s, start, i - start);
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          out += "\\u00";
          out.push_back(kLowerHex[b >> 4]);
          out.push_back(kLowerHex[b & 0xF]);
      }
      start = ++i;
      continue;
    }
    text::Rune r = text::DecodeRune(s, i);
    if (r.value == 0xFFFD && r.size == 1) {
      out.append(s, start, i - start);
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    // Line and paragraph separators are valid JSON but end lines in
    // JavaScript, so they are always escaped.
    if (r.value == 0x2028 || r.value == 0x2029) {
      out.append(s, start, i - start);
      out += r.value == 0x2028 ? "\\u2028" : "\\u2029";
      i += r.size;
      start = i;
      continue;
    }
    i += r.size;
  }
  out.append(s, start, s.size() - start);
  out.push_back('"');
}

// Worked trace for 1.5e-6: to_chars gives "1.5e-06", so exp is -6, digits are "15" and point is
// -5. The output is "0." plus five zeros plus "15", which is "0.0000015". For -0.0, abs is 0, so
// it takes the plain path: the sign is copied, digits are "0" and point is 1, which gives "-0".
void AppendFloat(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // The shortest digits that read back to `d` come from the scientific
  // form; plain notation is laid out from them, so that large values end in
  // zeros rather than in the exact binary expansion.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  double abs = std::fabs(d);
  // Zero must stay out of this branch, since 0 < 1e-6 would otherwise print it in exponent form.
  if (abs != 0 && (abs < 1e-6 || abs >= 1e21)) {
    // A single-digit negative exponent loses its leading zero: "1e-07"
    // becomes "1e-7"; positive and longer exponents stay as they are.
    size_t n = sci.size();
    // "1e-07" has n = 5; positions n-4..n-2 hold 'e', '-', '0', so the output is "1e-" plus '7'.
    // "1.2e-10" fails the '0' test and is kept whole.
    if (n >= 4 && sci[n - 4] == 'e' && sci[n - 3] == '-' && sci[n - 2] == '0') {
      out.append(sci.substr(0, n - 2));
      out.push_back(sci[n - 1]);
    } else {
      out.append(sci);
    }
    return;
  }
  size_t e = sci.find('e');
  int exp = 0;
  // from_chars accepts a leading '-' but not a leading '+', so only a '+' is skipped. "e+20"
  // parses "20", and "e-06" parses "-06" as -6.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c == '-')
      out.push_back('-');
    else if (c != '.')
      digits.push_back(c);
  }
  // The decimal point goes after `point` digits of `digits`.
  int point = exp + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<size_t>(point));
  }
}

void AppendNewline(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

template <typename J>
void AppendValue(std::string& out, const J& v, const Style& style, int depth) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (style.indent) AppendNewline(out, depth + 1);
        AppendQuoted(out, it.key(), style.escape_html);
        out += style.indent ? ": " : ":";
        AppendValue(out, it.value(), style, depth + 1);
      }
      if (style.indent) AppendNewline(out, depth);
      out.push_back('}');
      return;
    }
    case nlohmann::json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        if (style.indent) AppendNewline(out, depth + 1);
        AppendValue(out, item, style, depth + 1);
      }
      if (style.indent) AppendNewline(out, depth);
      out.push_back(']');
      return;
    }
    case nlohmann::json::value_t::string:
      AppendQuoted(out, v.template get_ref<const typename J::string_t&>(), style.escape_html);
      return;
    case nlohmann::json::value_t::boolean:
      out += v.template get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(v.template get<int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(v.template get<uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      AppendFloat(out, v.template get<double>());
      return;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
  }
}

}  // namespace

std::string Write(const nlohmann::json& v, Style style) {
  std::string out;
  AppendValue(out, v, style, 0);
  return out;
}

std::string Write(const nlohmann::ordered_json& v, Style style) {
  std::string out;
  AppendValue(out, v, style, 0);
  return out;
}

Result<nlohmann::json> Decode(std::string_view text) {
  // A byte-order mark is refused before any cleaning, with the text the parser-facing callers
  // expect for that input.
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    return MakeError("invalid character '\u00ef' looking for beginning of value");
  // Replace invalid bytes (the parser would refuse them) and measure the
  // nesting, so that callers may walk the value recursively.
  std::string clean;
  // The copy is made only for invalid input. Valid text is parsed in place, which is why `clean`
  // being empty selects `text` below.
  if (!text::ValidUTF8(text)) {
    clean.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
      text::Rune r = text::DecodeRune(text, i);
      if (r.value == 0xFFFD && r.size == 1) {
        clean += "\xEF\xBF\xBD";
      } else {
        clean.append(text, i, r.size);
      }
      i += r.size;
    }
  }
  std::string_view body = clean.empty() ? text : std::string_view(clean);
  int depth = 0;
  bool in_string = false;
  // A backslash inside a string skips the next character, so an escaped quote does not end the
  // string. Brackets inside strings are never counted, and the 10001st open bracket fails before
  // parsing.
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > 10000) return MakeError("exceeded max depth");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return MakeError(ExceptionMessage(e.what()));
  }
}

// Input with no "] " after a leading '[' is returned unchanged.
std::string ExceptionMessage(std::string_view what) {
  // Drop the library's "[json.exception.parse_error.101] " tag.
  std::string msg(what);
  if (!msg.empty() && msg[0] == '[') {
    size_t end = msg.find("] ");
    if (end != std::string::npos) msg.erase(0, end + 2);
  }
  return msg;
}

std::string QuoteString(std::string_view s, bool escape_html) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuoted(out, s, escape_html);
  return out;
}

std::string FormatFloat(double d) {
  std::string out;
  AppendFloat(out, d);
  return out;
}

}  // namespace vorlane::json
