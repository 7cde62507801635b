/*
 * Provides UTF-8 text helpers. Code points are decoded and encoded by hand, and utf8proc supplies
 * case mapping, general categories and normalization. Most functions walk the string with
 * DecodeRune, which returns U+FFFD with size 1 for a byte that does not begin a valid sequence.
 * That pair separates an invalid byte from a real encoded U+FFFD, which has size 3, and most
 * callers copy invalid bytes through unchanged. ASCII bytes often take a path that skips decoding.
 * Quote and the two escape functions share AppendEscaped.
 */
#include "base/text.h"

#include <cstdlib>

#include <utf8proc.h>

namespace vorlane::text {

namespace {

constexpr char32_t kRuneError = 0xFFFD;
constexpr char kLowerHex[] = "0123456789abcdef";

// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Writes the low `digits` hex digits of v, most significant first; v=0x7F with 4 digits gives
// "007f".
void AppendHex(std::string& out, uint32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kLowerHex[(v >> shift) & 0xF]);
}

/// Applies `map` to every code point; invalid bytes are copied unchanged.
template <typename Map>
std::string MapRunes(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // LowerRune and UpperRune keep ASCII within ASCII, so the mapped value fits back into one
    // byte.
    if (b < 0x80) {
      out.push_back(static_cast<char>(map(b)));
      ++i;
      continue;
    }
    Rune r = DecodeRune(s, i);
    // U+FFFD with size 1 marks an invalid byte, which is copied as is; a real encoded U+FFFD has
    // size 3 and goes through map.
    if (r.value == kRuneError && r.size == 1)
      out.push_back(s[i]);
    else
      AppendRune(out, map(r.value));
    i += r.size;
  }
  return out;
}

char32_t LowerRune(char32_t r) {
  if (r < 0x80) return (r >= 'A' && r <= 'Z') ? r + ('a' - 'A') : r;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r)));
}

char32_t UpperRune(char32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') ? r - ('a' - 'A') : r;
  // Sharp s has no single-code-point upper case in the simple mapping;
  // utf8proc maps it to capital sharp s, which the simple mapping does not.
  if (r == 0xDF) return r;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(r)));
}

/// A representative of the simple case-folding class of `r`: two code
/// points fold together exactly when their representatives are equal.
/// Dotted capital I and dotless small i fold only to themselves; their
/// case mappings reach plain i and would otherwise merge them with it.
char32_t FoldKey(char32_t r) {
  if (r == 0x130 || r == 0x131) return r;
  // Going through upper case and then lower case joins variants. 'A' and 'a' both give 'a', and
  // final sigma U+03C2 and U+03C3 both give U+03C3.
  return LowerRune(UpperRune(r));
}

}  // namespace

// Covers the ASCII white space, U+0085, U+00A0 and the listed Unicode separators; the range U+2000
// to U+200A is a run of spaces.
bool IsSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

Rune DecodeRune(std::string_view s, size_t pos) {
  // Past the end the size is 0; callers only decode at a position inside the string, so their
  // loops still advance.
  if (pos >= s.size()) return {kRuneError, 0};
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  size_t n = s.size() - pos;
  unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  // Bytes 0x80 to 0xC1 are continuation bytes or would start overlong two-byte forms, and bytes
  // above F4 would encode values beyond U+10FFFF.
  if (b0 < 0xC2 || b0 > 0xF4) return {kRuneError, 1};
  // The allowed range of the second byte narrows for E0, ED, F0 and F4 so
  // that overlong forms, surrogates and values above U+10FFFF are refused.
  unsigned char lo = 0x80, hi = 0xBF;
  size_t size;
  if (b0 < 0xE0) {
    size = 2;
  } else if (b0 < 0xF0) {
    size = 3;
    // E0 80 80 would be an overlong U+0000; requiring a second byte of at least A0 refuses it. ED
    // A0 80 would be surrogate U+D800, which the upper bound 9F refuses.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else {
    size = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  }
  // Every failure reports size 1, so the caller resumes at the next byte, which may itself start a
  // valid sequence.
  if (n < 2 || p[1] < lo || p[1] > hi) return {kRuneError, 1};
  // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  if (size == 2) return {static_cast<char32_t>((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
  if (n < 3 || !IsContinuation(p[2])) return {kRuneError, 1};
  if (size == 3)
    return {static_cast<char32_t>((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3};
  if (n < 4 || !IsContinuation(p[3])) return {kRuneError, 1};
  return {static_cast<char32_t>((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 |
                                (p[3] & 0x3F)),
          4};
}

void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
    return;
  }
  // Values beyond U+10FFFF and surrogates are written as U+FFFD (EF BF BD), so the output is
  // always valid UTF-8.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
  } else if (r < 0x10000) {
    // U+20AC gives E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C = AC.
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
}

// Each invalid byte counts as one code point because DecodeRune gives it size 1; "é" in two bytes
// counts 1.
size_t RuneCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      i += DecodeRune(s, i).size;
  }
  return count;
}

bool ValidUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    Rune r = DecodeRune(s, i);
    // Only an invalid byte fails; an encoded U+FFFD is valid.
    if (r.value == kRuneError && r.size == 1) return false;
    i += r.size;
  }
  return true;
}

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r > 0x10FFFF) return false;
  // Letters, marks, numbers, punctuation and symbols are printable. Separators other than ASCII
  // space, controls, format characters, surrogates, private use and unassigned code points are
  // not; U+00A0, for example, is not printable.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC: case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE: case UTF8PROC_CATEGORY_PI: case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC: case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

namespace {

// The escapes of %q for invalid bytes and code points that are not
// printable; with `quoted`, also the surrounding quotation marks and the
// escapes of '"' and '\\'.
void AppendEscaped(std::string& out, std::string_view s, bool quoted) {
  for (size_t i = 0; i < s.size();) {
    Rune r = DecodeRune(s, i);
    if (r.value == kRuneError && r.size == 1) {
      out += "\\x";
      // An invalid byte 0xFF becomes \xff.
      AppendHex(out, static_cast<unsigned char>(s[i]), 2);
      i += 1;
      continue;
    }
    i += r.size;
    char32_t c = r.value;
    // Only in quoted mode are '"' and '\\' escaped; otherwise they are printable and copied.
    if (quoted && (c == '"' || c == '\\')) {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (IsPrint(c)) {
      AppendRune(out, c);
      continue;
    }
    switch (c) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          AppendHex(out, c, 2);
        } else if (c < 0x10000) {
          out += "\\u";
          AppendHex(out, c, 4);
        } else {
          out += "\\U";
          AppendHex(out, c, 8);
        }
    }
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  // For example, a"b becomes "a\"b".
  AppendEscaped(out, s, true);
  out.push_back('"');
  return out;
}

std::string EscapeNonPrintable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendEscaped(out, s, false);
  return out;
}

// Escapes only C0 controls, DEL and C1 controls, except tab and newline. Invalid bytes and all
// other code points, printable or not, are copied unchanged.
std::string EscapeControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    Rune r = DecodeRune(s, i);
    const bool invalid = r.value == 0xFFFD && r.size == 1;
    const bool control = !invalid && r.value != '\t' && r.value != '\n' &&
                         (r.value < 0x20 || (r.value >= 0x7F && r.value < 0xA0));
    if (control) {
      AppendEscaped(out, s.substr(i, r.size), false);
    } else {
      out.append(s.substr(i, r.size));
    }
    i += r.size;
  }
  return out;
}

std::string FormatList(const std::vector<std::string>& items) {
  // {"a", "b"} gives "[a b]"; an empty list gives "[]".
  return "[" + Join(items, " ") + "]";
}

// Width is counted in code points, not bytes; a string already at or past the width is returned
// unchanged, never cut.
std::string PadRight(std::string_view s, size_t width) {
  std::string out(s);
  size_t count = RuneCount(s);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string ToLower(std::string_view s) { return MapRunes(s, LowerRune); }

std::string ToUpper(std::string_view s) { return MapRunes(s, UpperRune); }

// Walks both strings in step. Equal code points pass at once, and others must share a fold key;
// both strings must end at the same time. Invalid bytes decode to U+FFFD, so any invalid byte
// matches any other invalid byte or a real U+FFFD.
bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    Rune ra = DecodeRune(a, i);
    Rune rb = DecodeRune(b, j);
    i += ra.size;
    j += rb.size;
    if (ra.value == rb.value) continue;
    if (FoldKey(ra.value) != FoldKey(rb.value)) return false;
  }
  return i == a.size() && j == b.size();
}

std::string TrimSpace(std::string_view s) { return std::string(TrimSpaceView(s)); }

// Returns a view into s, valid only while s's storage lives.
std::string_view TrimSpaceView(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[start]);
    if (b < 0x80) {  // ASCII: no decoding needed
      if (!IsSpace(b)) break;
      ++start;
      continue;
    }
    Rune r = DecodeRune(s, start);
    if (!IsSpace(r.value)) break;
    start += r.size;
  }
  size_t end = s.size();
  while (end > start) {
    unsigned char last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) {  // ASCII: a whole code point by itself
      if (!IsSpace(last)) break;
      --end;
      continue;
    }
    // Step back to the start of the last code point: at most three
    // continuation bytes precede it.
    size_t begin = end - 1;
    // Steps back at most three bytes and never past start, so begin stays within one code point's
    // length of end.
    while (begin > start && end - begin < 4 &&
           IsContinuation(static_cast<unsigned char>(s[begin])))
      --begin;
    Rune r = DecodeRune(s, begin);
    // For "a\x80", begin steps back to 'a'; 'a' decodes with size 1 and 0 + 1 != 2, so the stray
    // byte stops the trim.
    if (begin + r.size != end) {
      // The tail is not one whole code point: the last byte is invalid.
      break;
    }
    if (!IsSpace(r.value)) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

// With separator ",", "a,,b" yields "a", "", "b" and then false; "a," yields "a" and then a final
// "".
bool SplitIter::Next(std::string_view* part) {
  if (done) return false;
  size_t pos = rest.find(sep);
  if (pos == std::string_view::npos) {
    *part = rest;
    done = true;
    return true;
  }
  *part = rest.substr(0, pos);
  rest.remove_prefix(pos + sep.size());
  return true;
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  // An empty separator splits into single code points, each invalid byte its own part; an empty s
  // then gives no parts.
  if (sep.empty()) {
    for (size_t i = 0; i < s.size();) {
      size_t n = DecodeRune(s, i).size;
      parts.emplace_back(s.substr(i, n));
      i += n;
    }
    return parts;
  }
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) break;
    parts.emplace_back(s.substr(start, pos - start));
    start = pos + sep.size();
  }
  // n separators give n + 1 parts, so an empty s with a separator gives {""}.
  parts.emplace_back(s.substr(start));
  return parts;
}

std::vector<std::string> Fields(std::string_view s) {
  std::vector<std::string_view> views = FieldsView(s);
  return std::vector<std::string>(views.begin(), views.end());
}

// Runs of IsSpace separate fields, so leading, trailing or repeated spaces make no empty fields;
// all-space input gives none. The views point into s.
std::vector<std::string_view> FieldsView(std::string_view s) {
  std::vector<std::string_view> fields;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    Rune r = b < 0x80 ? Rune{b, 1} : DecodeRune(s, i);
    if (IsSpace(r.value)) {
      if (start != std::string_view::npos) fields.emplace_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += r.size;
  }
  if (start != std::string_view::npos) fields.emplace_back(s.substr(start));
  return fields;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  size_t total = 0;
  // Counts one separator too many, which only over-reserves.
  for (const auto& p : parts) total += p.size() + sep.size();
  out.reserve(total);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // Equal from and to leave s unchanged, including when both are empty.
  if (from == to) return std::string(s);
  std::string out;
  out.reserve(s.size());
  // An empty from puts `to` before each code point and once at the end: "ab" with to "-" gives
  // "-a-b-".
  if (from.empty()) {
    for (size_t i = 0; i < s.size();) {
      size_t n = DecodeRune(s, i).size;
      out += to;
      out += s.substr(i, n);
      i += n;
    }
    out += to;
    return out;
  }
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(from, start);
    if (pos == std::string_view::npos) break;
    out += s.substr(start, pos - start);
    out += to;
    // Matches do not overlap and are found left to right: "aaa" with from "aa" and to "b" gives
    // "ba".
    start = pos + from.size();
  }
  out += s.substr(start);
  return out;
}

bool Contains(std::string_view s, std::string_view sub) {
  return s.find(sub) != std::string_view::npos;
}

std::string Trim(std::string_view s, std::string_view cutset) {
  // cutset is read as a set of code points, so a multi-byte character in it is matched whole, not
  // by its bytes.
  auto in_cutset = [cutset](char32_t r) {
    for (size_t i = 0; i < cutset.size();) {
      Rune c = DecodeRune(cutset, i);
      if (c.value == r) return true;
      i += c.size;
    }
    return false;
  };
  size_t start = 0;
  while (start < s.size()) {
    Rune r = DecodeRune(s, start);
    if (!in_cutset(r.value)) break;
    start += r.size;
  }
  size_t end = s.size();
  while (end > start) {
    size_t begin = end - 1;
    while (begin > start && end - begin < 4 &&
           IsContinuation(static_cast<unsigned char>(s[begin])))
      --begin;
    Rune r = DecodeRune(s, begin);
    if (begin + r.size != end) break;  // an invalid last byte is never cut
    if (!in_cutset(r.value)) break;
    end = begin;
  }
  return std::string(s.substr(start, end - start));
}

std::string TrimPrefix(std::string_view s, std::string_view affix) {
  // substr clamps to s's length, so an s shorter than affix compares unequal and is returned
  // whole.
  if (s.substr(0, affix.size()) == affix) s.remove_prefix(affix.size());
  return std::string(s);
}

std::string TrimSuffix(std::string_view s, std::string_view affix) {
  if (s.size() >= affix.size() && s.substr(s.size() - affix.size()) == affix)
    s.remove_suffix(affix.size());
  return std::string(s);
}

std::string Normalize(std::string_view s, NormForm form) {
  // Empty and invalid input is returned unchanged, as is any utf8proc failure below.
  if (s.empty() || !ValidUTF8(s)) return std::string(s);
  int options = UTF8PROC_STABLE;
  switch (form) {
    case NormForm::kNFC: options |= UTF8PROC_COMPOSE; break;
    case NormForm::kNFD: options |= UTF8PROC_DECOMPOSE; break;
    case NormForm::kNFKC: options |= UTF8PROC_COMPOSE | UTF8PROC_COMPAT; break;
    case NormForm::kNFKD: options |= UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT; break;
  }
  utf8proc_uint8_t* mapped = nullptr;
  // utf8proc_map allocates the result with malloc; it is copied into a std::string and then freed.
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                    static_cast<utf8proc_ssize_t>(s.size()), &mapped,
                                    static_cast<utf8proc_option_t>(options));
  // A negative result is a utf8proc error code, and the output buffer is then not read.
  if (n < 0) return std::string(s);
  std::string out(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  std::free(mapped);
  return out;
}

bool IsNonspacingMark(char32_t r) {
  if (r > 0x10FFFF) return false;
  return utf8proc_category(static_cast<utf8proc_int32_t>(r)) == UTF8PROC_CATEGORY_MN;
}

std::string StripNonspacingMarks(std::string_view s, NormForm form) {
  // With a decomposing form, accents become separate marks: under NFD "é" becomes "e" plus U+0301,
  // and only "e" is kept. Invalid input passes through Normalize unchanged, and its bytes,
  // decoding to U+FFFD, are kept.
  const std::string decomposed = Normalize(s, form);
  std::string kept;
  kept.reserve(decomposed.size());
  for (size_t i = 0; i < decomposed.size();) {
    Rune r = DecodeRune(decomposed, i);
    if (!IsNonspacingMark(r.value)) kept.append(decomposed, i, r.size);
    i += r.size;
  }
  return kept;
}

}  // namespace vorlane::text
