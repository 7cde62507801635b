#pragma once
// Text helpers whose output must match byte for byte: quoting, padding,
// UTF-8 decoding, case mapping, splitting and Unicode normalisation.
// They treat strings as UTF-8 but never fail on invalid bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::text {

/// `s` double-quoted with escapes: \" \\ \a \b \f \n \r \t \v, invalid UTF-8
/// bytes as \xNN, code points that are not printable as \uNNNN or
/// \UNNNNNNNN; printable code points are written as they are.
std::string Quote(std::string_view s);

/// `s` for a terminal: every control character (C0, DEL, C1) other than tab
/// and line feed written as Quote writes it, without the quotes ("\x1b",
/// "\r", "\u0085"), so text read from documents cannot move the cursor,
/// clear the screen or rewrite what was printed. Everything else, invalid
/// bytes included, stays as it is.
std::string EscapeControls(std::string_view s);

/// `s` with the escapes Quote uses for invalid UTF-8 bytes and code points
/// that are not printable, without quotation marks: '"' and '\\' stay as
/// they are. For printing untrusted text on a line of its own, where a line
/// feed or a terminal escape must not take effect.
std::string EscapeNonPrintable(std::string_view s);

/// The items between brackets, separated by single blanks: "[a b c]", "[]".
std::string FormatList(const std::vector<std::string>& items);

/// `s` followed by blanks up to `width` code points; never shortened.
std::string PadRight(std::string_view s, size_t width);

/// One decoded code point and the number of bytes it took.
struct Rune {
  char32_t value;
  size_t size;
};

/// The code point starting at byte `pos` of `s`. Invalid, overlong,
/// surrogate or truncated sequences give {U+FFFD, 1}; `pos` at or past the
/// end gives {U+FFFD, 0}.
Rune DecodeRune(std::string_view s, size_t pos);

/// Appends the UTF-8 encoding of `r`; surrogates and values above U+10FFFF
/// are written as U+FFFD.
void AppendRune(std::string& out, char32_t r);

/// The number of code points in `s`, each invalid byte counting as one.
size_t RuneCount(std::string_view s);

/// True when `s` is entirely valid UTF-8.
bool ValidUTF8(std::string_view s);

/// True for Unicode white space, the set strings are trimmed and split on.
bool IsSpace(char32_t r);

/// True for letters, marks, numbers, punctuation, symbols and U+0020.
bool IsPrint(char32_t r);

/// `s` with every code point lowered (simple case mapping); invalid bytes
/// are kept as they are.
std::string ToLower(std::string_view s);

/// `s` with every code point raised (simple case mapping); invalid bytes
/// are kept as they are.
std::string ToUpper(std::string_view s);

/// True when `a` and `b` are equal under simple Unicode case folding.
bool EqualFold(std::string_view a, std::string_view b);

/// `s` without leading and trailing Unicode white space.
std::string TrimSpace(std::string_view s);

/// TrimSpace as a view into `s`, for scans that only look at the result.
std::string_view TrimSpaceView(std::string_view s);

/// The parts of `s` between occurrences of `sep`. An empty `s` gives one
/// empty part; an empty `sep` splits into single code points.
std::vector<std::string> Split(std::string_view s, std::string_view sep);

/// The parts of `s` between occurrences of a non-empty `sep`, exactly as
/// Split gives them, one at a time and without copies, so a scan that stops
/// early does not split the rest.
struct SplitIter {
  std::string_view rest;
  std::string_view sep;
  bool done = false;
  /// Sets `*part` to the next part (a view into `s`); false when none is left.
  bool Next(std::string_view* part);
};

/// The non-empty runs of `s` between Unicode white space.
std::vector<std::string> Fields(std::string_view s);

/// Fields as views into `s`.
std::vector<std::string_view> FieldsView(std::string_view s);

/// The parts joined with `sep` between them.
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

/// `s` with every non-overlapping `from` replaced by `to`, left to right.
/// An empty `from` inserts `to` before each code point and at the end.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

/// True when `sub` occurs in `s`.
bool Contains(std::string_view s, std::string_view sub);

/// `s` without the leading and trailing code points that occur in `cutset`.
std::string Trim(std::string_view s, std::string_view cutset);

/// `s` without `affix` at its start, when it is there.
std::string TrimPrefix(std::string_view s, std::string_view affix);

/// `s` without `affix` at its end, when it is there.
std::string TrimSuffix(std::string_view s, std::string_view affix);

/// Unicode normalisation forms.
enum class NormForm { kNFC, kNFD, kNFKC, kNFKD };

/// `s` in normalisation form `form`; invalid UTF-8 is returned unchanged.
std::string Normalize(std::string_view s, NormForm form);

/// True when `r` has general category Mn (non-spacing mark).
bool IsNonspacingMark(char32_t r);

/// `s` decomposed in `form` (kNFD or kNFKD) without its non-spacing marks:
/// the accents taken off the letters. Not recomposed; invalid UTF-8 stays
/// as it is.
std::string StripNonspacingMarks(std::string_view s, NormForm form);

}  // namespace vorlane::text
