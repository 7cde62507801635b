/*
 * Checks and slices JSON text without building a tree. A Scanner cursor steps over whole strings,
 * numbers, literals and nested containers. It keeps unfinished containers on an explicit stack, so
 * kMaxDepth bounds nesting, not the call stack. Object, Array and String test the opening byte and
 * fall back to Validate to tell a malformed text from another type. They record the byte offsets
 * of keys and values while scanning and then allow only white space after the value. Only keys and
 * requested strings pass through DecodeLiteral.
 */
#include "guard/jsonview.h"

#include <array>

#include "base/text.h"

namespace vorlane::guard::jsonview {

namespace {

// The limit counts open containers: the 10001st nested '{' or '[' fails before it is pushed, even
// when it would be empty.
constexpr size_t kMaxDepth = 10000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes that end a plain run inside a string literal: the closing
// quotation mark, the backslash and the control characters.
constexpr auto kStringStop = [] {
  // Indexed by the byte as unsigned char, so bytes 0x80 and above, such as UTF-8 sequences, count
  // as plain and are skipped without a look.
  std::array<bool, 256> stop{};
  for (int c = 0; c < 0x20; ++c) stop[c] = true;
  stop['"'] = true;
  stop['\\'] = true;
  return stop;
}();
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error UnexpectedEnd() { return MakeError("unexpected end of JSON input"); }

// The apostrophe and the quotation mark are spelled out by hand. Any other byte is shown through
// text::Quote with the first and last characters of its result dropped, then wrapped in
// apostrophes.
Error InvalidChar(char c, const char* context) {
  std::string shown;
  if (c == '\'') {
    shown = "'\\''";
  } else if (c == '"') {
    shown = "'\"'";
  } else {
    std::string q = text::Quote(std::string_view(&c, 1));
    shown = "'" + q.substr(1, q.size() - 2) + "'";
  }
  return MakeError("invalid character " + shown + " " + context);
}

// A cursor over JSON text that steps over whole tokens and values.
struct Scanner {
  std::string_view t;
  size_t i = 0;

  bool AtEnd() const { return i >= t.size(); }

  void SkipBlank() {
    while (i < t.size() && IsBlank(t[i])) ++i;
  }

  // At a '"': steps over the string literal.
  Status SkipString() {
    // Expects t[i] to be the opening quotation mark; on success i ends one past the closing one.
    ++i;
    while (i < t.size()) {
      // Plain characters make up most of a payload: step over them in a
      // tight loop.
      const char* p = t.data() + i;
      const char* end = t.data() + t.size();
      while (p < end && !kStringStop[static_cast<unsigned char>(*p)]) ++p;
      i = static_cast<size_t>(p - t.data());
      if (i >= t.size()) break;
      unsigned char c = static_cast<unsigned char>(t[i]);
      if (c == '"') {
        ++i;
        return Status::Ok();
      }
      // A raw control byte, such as a literal tab, is rejected; only its escaped form is allowed.
      if (c < 0x20) return InvalidChar(static_cast<char>(c), "in string literal");
      if (c == '\\') {
        if (++i >= t.size()) return UnexpectedEnd();
        char e = t[i];
        if (e == 'u') {
          for (int k = 1; k <= 4; ++k) {
            if (i + k >= t.size()) return UnexpectedEnd();
            if (HexValue(t[i + k]) < 0) return InvalidChar(t[i + k], "in \\u hexadecimal character escape");
          }
          // Steps over the 'u' and its four digits; the continue avoids the ++i below, which would
          // eat one more byte.
          i += 5;
          continue;
        }
        if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
            e != 't')
          return InvalidChar(e, "in string escape code");
      }
      ++i;
    }
    return UnexpectedEnd();
  }

  Status SkipDigits(const char* context) {
    if (AtEnd()) return UnexpectedEnd();
    if (!IsDigit(t[i])) return InvalidChar(t[i], context);
    while (i < t.size() && IsDigit(t[i])) ++i;
    return Status::Ok();
  }

  // Expects t[i] to be '-' or a digit, as SkipValue ensures. A leading 0 takes no more digits, so
  // in "012" only the 0 is consumed and the caller then fails on '1'.
  Status SkipNumber() {
    if (t[i] == '-') {
      ++i;
      if (AtEnd()) return UnexpectedEnd();
      if (!IsDigit(t[i])) return InvalidChar(t[i], "in numeric literal");
    }
    if (t[i] == '0') {
      ++i;
    } else {
      while (i < t.size() && IsDigit(t[i])) ++i;
    }
    if (i < t.size() && t[i] == '.') {
      ++i;
      if (Status s = SkipDigits("after decimal point in numeric literal"); !s.ok()) return s;
    }
    // The exponent needs at least one digit after its optional sign: "1e" ends unexpectedly and
    // "1e+x" fails on 'x'.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
      if (Status s = SkipDigits("in exponent of numeric literal"); !s.ok()) return s;
    }
    return Status::Ok();
  }

  // Matching stops at the end of the word, so in "truex" only true is consumed and the x is left
  // for the caller to reject.
  Status SkipLiteral(std::string_view word) {
    for (char w : word) {
      if (AtEnd()) return UnexpectedEnd();
      if (t[i] != w) return InvalidChar(t[i], "in literal (expecting a JSON literal)");
      ++i;
    }
    return Status::Ok();
  }

  // An object key and its colon, white space around them skipped.
  Status SkipKey(size_t* key_begin = nullptr, size_t* key_end = nullptr) {
    SkipBlank();
    if (AtEnd()) return UnexpectedEnd();
    if (t[i] != '"') return InvalidChar(t[i], "looking for beginning of object key string");
    if (key_begin != nullptr) *key_begin = i;
    if (Status s = SkipString(); !s.ok()) return s;
    if (key_end != nullptr) *key_end = i;
    SkipBlank();
    if (AtEnd()) return UnexpectedEnd();
    if (t[i] != ':') return InvalidChar(t[i], "after object key");
    ++i;
    return Status::Ok();
  }

  // Steps over one value (white space before it included), without
  // recursion: the open containers are kept on a small stack.
  Status SkipValue() {
    // Holds '{' or '[' for each container not yet closed. Each turn scans one value, and the inner
    // loop below then closes containers or moves on to the next member or element.
    std::vector<char> open;
    for (;;) {
      SkipBlank();
      if (AtEnd()) return UnexpectedEnd();
      char c = t[i];
      if (c == '{' || c == '[') {
        if (open.size() >= kMaxDepth) return MakeError("exceeded max depth");
        ++i;
        SkipBlank();
        if (AtEnd()) return UnexpectedEnd();
        // An immediate closer makes an empty container a complete value. Otherwise the container
        // is pushed, and for an object its first key is taken, so the next turn scans the first
        // value; in "[,]" the ',' then fails.
        if (t[i] != (c == '{' ? '}' : ']')) {
          open.push_back(c);
          if (c == '{') {
            if (Status s = SkipKey(); !s.ok()) return s;
          }
          continue;  // the first member's value or element
        }
        ++i;  // an empty container
      } else if (c == '"') {
        if (Status s = SkipString(); !s.ok()) return s;
      } else if (c == '-' || IsDigit(c)) {
        if (Status s = SkipNumber(); !s.ok()) return s;
      } else if (c == 't') {
        if (Status s = SkipLiteral("true"); !s.ok()) return s;
      } else if (c == 'f') {
        if (Status s = SkipLiteral("false"); !s.ok()) return s;
      } else if (c == 'n') {
        if (Status s = SkipLiteral("null"); !s.ok()) return s;
      } else {
        return InvalidChar(c, "looking for beginning of value");
      }
      // A value is complete: close containers or move to the next value.
      for (;;) {
        if (open.empty()) return Status::Ok();
        SkipBlank();
        if (AtEnd()) return UnexpectedEnd();
        const char top = open.back();
        // A comma leads to the next element, or for an object to the next key, so "[1,]" fails on
        // ']' when the next value is sought.
        if (t[i] == ',') {
          ++i;
          if (top == '{') {
            if (Status s = SkipKey(); !s.ok()) return s;
          }
          break;
        }
        // A matching closer pops and keeps closing: after the 1 in "[[1]]" two pops empty the
        // stack and the value is done, while "[1}" fails below on '}'.
        if (t[i] == (top == '{' ? '}' : ']')) {
          ++i;
          open.pop_back();
          continue;
        }
        return InvalidChar(t[i], top == '{' ? "after object key:value pair" : "after array element");
      }
    }
  }

  Status ExpectEnd() {
    SkipBlank();
    if (!AtEnd()) return InvalidChar(t[i], "after top-level value");
    return Status::Ok();
  }
};

// Decodes the literal t[begin, end) (quotes included), known to be valid.
std::string DecodeLiteral(std::string_view lit) {
  std::string out;
  std::string_view s = lit.substr(1, lit.size() - 2);
  out.reserve(s.size());
  auto hex4 = [&](size_t at) -> int {
    if (at + 4 > s.size()) return -1;
    int v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int h = HexValue(s[at + k]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    return v;
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      char e = s[i + 1];
      i += 2;
      switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          char32_t r = static_cast<char32_t>(hex4(i));
          i += 4;
          if (r >= 0xD800 && r <= 0xDFFF) {
            // A high surrogate followed by an escaped low one is one code
            // point; any other surrogate stands for U+FFFD.
            if (r <= 0xDBFF && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
              int low = hex4(i + 2);
              if (low >= 0xDC00 && low <= 0xDFFF) {
                text::AppendRune(out, 0x10000 + ((r - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
                i += 6;
                break;
              }
            }
            r = 0xFFFD;
          }
          text::AppendRune(out, r);
          break;
        }
        default: out.push_back(e); break;  // '"', '\\', '/'
      }
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A DecodeRune result of 0xFFFD with size 1 is taken as an invalid byte and replaced by the
    // three-byte encoding of U+FFFD; a valid sequence is copied as it stands.
    text::Rune r = text::DecodeRune(s, i);
    if (r.value == 0xFFFD && r.size == 1) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(i, r.size));
    }
    i += r.size;
  }
  return out;
}

}  // namespace

std::string_view TrimBlank(std::string_view raw) {
  while (!raw.empty() && IsBlank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
  return raw;
}

Status Validate(std::string_view text) {
  Scanner s{text};
  if (Status st = s.SkipValue(); !st.ok()) return st;
  return s.ExpectEnd();
}

// Each returned raw value is a view into raw, so the members are usable only while raw's storage
// lives; the names are decoded copies.
Result<std::vector<Member>> Object(std::string_view raw) {
  Scanner s{raw};
  s.SkipBlank();
  if (s.AtEnd()) return UnexpectedEnd();
  if (raw[s.i] != '{') {
    // Report what a full decode would: a malformed text as such, a valid
    // value of another type as not an object.
    if (Status st = Validate(raw); !st.ok()) return std::move(st).take_error();
    return MakeError("json: cannot unmarshal non-object into an object");
  }
  ++s.i;
  std::vector<Member> members;
  s.SkipBlank();
  if (s.AtEnd()) return UnexpectedEnd();
  if (raw[s.i] == '}') {
    ++s.i;
  } else {
    for (;;) {
      size_t kb = 0, ke = 0;
      if (Status st = s.SkipKey(&kb, &ke); !st.ok()) return std::move(st).take_error();
      s.SkipBlank();
      // Taken after the blanks, and SkipValue stops right after the value, so each raw value has
      // no white space around it.
      size_t vb = s.i;
      if (Status st = s.SkipValue(); !st.ok()) return std::move(st).take_error();
      members.push_back({DecodeLiteral(raw.substr(kb, ke - kb)), raw.substr(vb, s.i - vb)});
      s.SkipBlank();
      if (s.AtEnd()) return UnexpectedEnd();
      if (raw[s.i] == ',') {
        ++s.i;
        continue;
      }
      if (raw[s.i] == '}') {
        ++s.i;
        break;
      }
      // Fails on a missing comma, as at the second key of {"a":1 "b":2}.
      return InvalidChar(raw[s.i], "after object key:value pair");
    }
  }
  if (Status st = s.ExpectEnd(); !st.ok()) return std::move(st).take_error();
  return members;
}

// Walks backward so the last of repeated names wins. The pointer points into members and stays
// valid while that vector is unchanged.
const std::string_view* Find(const std::vector<Member>& members, std::string_view name) {
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->name == name) return &it->raw;
  return nullptr;
}

Result<std::vector<std::string_view>> Array(std::string_view raw) {
  Scanner s{raw};
  s.SkipBlank();
  if (s.AtEnd()) return UnexpectedEnd();
  if (raw[s.i] != '[') {
    if (Status st = Validate(raw); !st.ok()) return std::move(st).take_error();
    return MakeError("json: cannot unmarshal non-array into an array");
  }
  ++s.i;
  std::vector<std::string_view> elems;
  s.SkipBlank();
  if (s.AtEnd()) return UnexpectedEnd();
  if (raw[s.i] == ']') {
    ++s.i;
  } else {
    for (;;) {
      s.SkipBlank();
      size_t vb = s.i;
      if (Status st = s.SkipValue(); !st.ok()) return std::move(st).take_error();
      elems.push_back(raw.substr(vb, s.i - vb));
      s.SkipBlank();
      if (s.AtEnd()) return UnexpectedEnd();
      if (raw[s.i] == ',') {
        ++s.i;
        continue;
      }
      if (raw[s.i] == ']') {
        ++s.i;
        break;
      }
      return InvalidChar(raw[s.i], "after array element");
    }
  }
  if (Status st = s.ExpectEnd(); !st.ok()) return std::move(st).take_error();
  return elems;
}

// SkipString and ExpectEnd first prove the literal well-formed and alone, and only then does
// DecodeLiteral, which trusts that, decode it.
Result<std::string> String(std::string_view raw) {
  Scanner s{raw};
  s.SkipBlank();
  if (s.AtEnd()) return UnexpectedEnd();
  if (raw[s.i] != '"') {
    if (Status st = Validate(raw); !st.ok()) return std::move(st).take_error();
    return MakeError("json: cannot unmarshal non-string into a string");
  }
  size_t b = s.i;
  if (Status st = s.SkipString(); !st.ok()) return std::move(st).take_error();
  size_t e = s.i;
  if (Status st = s.ExpectEnd(); !st.ok()) return std::move(st).take_error();
  return DecodeLiteral(raw.substr(b, e - b));
}

}  // namespace vorlane::guard::jsonview
