/*
 * Table-driven gtest checks for the vorlane::text helpers: each test feeds strings to one function
 * or a small group of them and compares the exact bytes returned. Most tables pair an input with
 * its wanted output through the shared Case struct, and tests that need more fields declare local
 * structs of their own. Invalid UTF-8, empty strings and code points near category limits appear
 * in most tables, because the helpers must not fail on them. Failure messages print the case,
 * often through Quote, so unprintable bytes stay readable in the report.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::text {
namespace {

using Strings = std::vector<std::string>;

// Input and expected output for tests whose function takes one string; TextEscapeControls declares
// a local struct of the same shape that hides this one.
struct Case {
  std::string in;
  std::string want;
};

// Each want is a raw string literal, so its backslashes are the escape text Quote must produce,
// while the in column uses ordinary C++ escapes to hold the actual bytes; the NUL case is built
// with an explicit length of 4 because construction from a char pointer would stop at the first
// byte.
TEST(TextQuote, MatchesGoQuoting) {
  const Case cases[] = {
      {"", R"("")"},
      {"plain ascii ~!", R"("plain ascii ~!")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      // ASCII control characters without a short form, and DEL.
      {std::string("\x00\x01\x1b\x7f", 4), R"("\x00\x01\x1b\x7f")"},
      // Bytes that are not UTF-8: stray, truncated, overlong, surrogate, too large.
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},
      {"\xe2\x9c!", R"("\xe2\x9c!")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
      // Code points that are not printable.
      {"\u0080", R"("\u0080")"},
      {"\u00a0", R"("\u00a0")"},
      {"soft\u00adhyphen", R"("soft\u00adhyphen")"},
      {"zero\u200bwidth", R"("zero\u200bwidth")"},
      {"\ufeffbom", R"("\ufeffbom")"},
      {"\u2028", R"("\u2028")"},
      {"\u3000", R"("\u3000")"},
      {"\ue000", R"("\ue000")"},
      {"\U000e0001", R"("\U000e0001")"},
      {"\U0010ffff", R"("\U0010ffff")"},
      {"\u0378", R"("\u0378")"},  // unassigned
      // Printable text of any script stays as it is.
      {"ação ✓ 日本 😀 e\u0301 — «»", "\"ação ✓ 日本 😀 e\u0301 — «»\""},
      // A replacement character that was really in the input is printable.
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
  };
  // Streaming c.want rather than c.in keeps the failure message printable even when the input
  // holds control bytes.
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

TEST(TextEscapeControls, ControlsOnly) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"Acc\x1b[2Jepted", "Acc\\x1b[2Jepted"},
      {"a\tb\nc", "a\tb\nc"},                       // tab and line feed stay
      {"cr\rbell\a\x7f", "cr\\rbell\\a\\x7f"},
      {"c1 \xc2\x85 ok é ✅", "c1 \\u0085 ok é ✅"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"bad \xff byte", "bad \xff byte"},            // not a control character
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.want) << c.in;
}

// Compared with Quote, only the surrounding quotation marks and the escaping of '"' and '\\' go
// away; line feed, ESC, tab and U+2028 are still escaped, and the stray bytes \xff and \xc3 become
// \xNN.
TEST(TextEscapeNonPrintable, EscapesLikeQuoteWithoutQuoting) {
  const Case cases[] = {
      // Printable text, quotes and backslashes included, stays byte for byte.
      {R"(bash -c "echo \"hi\"" ✓)", R"(bash -c "echo \"hi\"" ✓)"},
      {"line\nfeed\x1b[2Kend\t\u2028", R"(line\nfeed\x1b[2Kend\t\u2028)"},
      {"bad\xff\xc3", R"(bad\xff\xc3)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeNonPrintable(c.in), c.want) << c.want;
}

TEST(TextFormatList, BracketsAndBlanks) {
  EXPECT_EQ(FormatList({}), "[]");
  EXPECT_EQ(FormatList({"a"}), "[a]");
  // An empty item still gets its separating blank, so the result ends with a blank before the
  // closing bracket.
  EXPECT_EQ(FormatList({"a", "b c", ""}), "[a b c ]");
}

// Width counts code points, not bytes: "✓ item" is 8 bytes but 6 code points, so width 10 adds
// four blanks, and "日本" (6 bytes, 2 code points) at width 4 adds two.
TEST(TextPadRight, CountsCodePointsAndNeverCuts) {
  struct {
    std::string in;
    size_t width;
    std::string want;
  } cases[] = {
      {"✓ item", 10, "✓ item    "},
      {"日本", 4, "日本  "},
      {"abc", 3, "abc"},
      {"abcdef", 3, "abcdef"},
      {"", 2, "  "},
      {"\xff", 3, "\xff  "},  // an invalid byte counts as one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.in, c.width), c.want) << c.in;
  }
  // The padded result's RuneCount equals the width, so PadRight and RuneCount count the same way.
  EXPECT_EQ(RuneCount(PadRight("✓ item", 10)), 10u);
}

// The limits of each encoded length are checked: 0x80 and 0x7FF for two bytes, 0x800 for three,
// 0xD7FF just below the surrogates, and 0x10000 through U+10FFFF for four; every rejected sequence
// consumes only its first byte, so decoding can resume at the next one.
TEST(TextDecodeRune, ValidAndInvalidSequences) {
  struct {
    std::string in;
    char32_t value;
    size_t size;
  } cases[] = {
      {"a", 'a', 1},
      {"\xc2\x80", 0x80, 2},
      {"\xdf\xbf", 0x7FF, 2},
      {"\xe0\xa0\x80", 0x800, 3},
      {"\xed\x9f\xbf", 0xD7FF, 3},
      {"\xef\xbf\xbd", 0xFFFD, 3},
      {"\xf0\x90\x80\x80", 0x10000, 4},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"\x80", 0xFFFD, 1},
      {"\xc1\xbf", 0xFFFD, 1},          // overlong
      {"\xe0\x9f\xbf", 0xFFFD, 1},      // overlong
      {"\xed\xa0\x80", 0xFFFD, 1},      // surrogate
      {"\xf0\x8f\xbf\xbf", 0xFFFD, 1},  // overlong
      {"\xf4\x90\x80\x80", 0xFFFD, 1},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0xFFFD, 1},
      {"\xe2\x9c", 0xFFFD, 1},          // truncated
      {"\xe2\x9cx", 0xFFFD, 1},
      {"\xf0\x9f\x98", 0xFFFD, 1},
      {"", 0xFFFD, 0},
  };
  for (const auto& c : cases) {
    Rune r = DecodeRune(c.in, 0);
    EXPECT_EQ(r.value, c.value) << Quote(c.in);
    EXPECT_EQ(r.size, c.size) << Quote(c.in);
  }
  // Starting at byte 1 of "a✓" reads the three-byte check mark, so pos is a byte offset.
  EXPECT_EQ(DecodeRune("a✓", 1).value, U'✓');
  // A position past the end gives size 0 rather than the 1 of an invalid byte, which tells the end
  // apart from bad input.
  EXPECT_EQ(DecodeRune("a", 5).size, 0u);
}

TEST(TextAppendRune, EncodesAndReplacesInvalid) {
  // One code point of each encoded length, 1 to 4 bytes, round-trips through DecodeRune; back.size
  // equal to s.size() shows that exactly one sequence was written.
  for (char32_t r : {U'a', U'\u00e7', U'\u2713', U'\U0001F600', U'\U0010FFFF'}) {
    std::string s;
    AppendRune(s, r);
    Rune back = DecodeRune(s, 0);
    EXPECT_EQ(back.value, r);
    EXPECT_EQ(back.size, s.size());
  }
  // A surrogate and the first value past U+10FFFF each come out as the three-byte U+FFFD.
  std::string s;
  AppendRune(s, 0xD800);
  AppendRune(s, 0x110000);
  EXPECT_EQ(s, "\ufffd\ufffd");
}

TEST(TextValidUTF8, WholeStrings) {
  EXPECT_TRUE(ValidUTF8(""));
  EXPECT_TRUE(ValidUTF8("ação ✓ 😀"));
  EXPECT_FALSE(ValidUTF8("ok\xff"));
  EXPECT_FALSE(ValidUTF8("\xed\xa0\x80"));
  // The stray byte counts as one code point next to the 1-, 2- and 4-byte ones, giving 4.
  EXPECT_EQ(RuneCount("a\xffç😀"), 4u);
}

// Simple mapping sends each code point to exactly one code point: U+0130 lowers to plain i, ß has
// no single upper case and stays, and Σ lowers to σ even at the end of a word.
TEST(TextCase, SimpleMappingPerCodePoint) {
  const Case lower[] = {
      {"HeLLo", "hello"},
      {"\u0130", "i"},         // capital I with dot
      {"\u212a", "k"},         // Kelvin sign
      {"ÀÉÎ ΣΑΣ", "àéî σασ"},  // no final-sigma rule
      {"\u01c5", "\u01c6"},    // title-case digraph
      {"A\xff" "B\xc3", "a\xff" "b\xc3"},
  };
  for (const auto& c : lower) EXPECT_EQ(ToLower(c.in), c.want) << c.in;
  const Case upper[] = {
      {"hello", "HELLO"},
      {"ß", "ß"},  // no single-code-point upper case
      {"\u017f", "S"},
      {"\u0131", "I"},
      {"\u01c5", "\u01c4"},
      {"a\xff", "A\xff"},
  };
  for (const auto& c : upper) EXPECT_EQ(ToUpper(c.in), c.want) << c.in;
}

TEST(TextEqualFold, SimpleFoldingClasses) {
  struct {
    std::string a, b;
    bool want;
  } cases[] = {
      {"Go", "GO", true},
      {"", "", true},
      {"\u212a", "k", true},
      {"\u212a", "K", true},
      {"\u017f", "S", true},
      {"ß", "\u1e9e", true},
      {"σ", "ς", true},
      {"Σ", "ς", true},
      {"\u00b5", "\u039c", true},
      {"ß", "ss", false},
      {"\u0130", "i", false},
      {"\u0130", "I", false},
      {"\u0131", "I", false},
      {"\u0131", "i", false},
      {"a", "ab", false},
      {"ab", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EqualFold(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// Only Unicode white space is trimmed, such as NEL, no-break space, the U+2000 range and
// ideographic space; zero width space and the byte order mark stay, and invalid bytes at the edges
// are kept, a truncated ideographic space and a run of continuation bytes included.
TEST(TextTrimSpace, UnicodeWhiteSpace) {
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r ", ""},
      {"  a b  ", "a b"},
      {"\u0085\u00a0\u1680\u2000\u200ax\u2028\u2029\u202f\u205f\u3000", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero width space is not white space
      {"\ufeffx", "\ufeffx"},
      {" x\xff ", "x\xff"},
      {"\xe3\x80", "\xe3\x80"},  // truncated ideographic space stays
      {" \x80\x80\x80\x80 ", "\x80\x80\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.want) << Quote(c.in);
}

// Cutset membership is by code point: the three-byte em dash is trimmed as one unit, inner quotes
// survive, input made only of cutset characters trims to empty, and an empty cutset changes
// nothing.
TEST(TextTrim, Cutset) {
  struct {
    std::string s, cutset, want;
  } cases[] = {
      {"\"'x'\"", "\"'", "x"},
      {"'\"'", "\"'", ""},
      {"`a b`", "\"'`", "a b"},
      {"\"a\"b\"", "\"", "a\"b"},
      {"—x—", "—", "x"},
      {"\"x\xff\"", "\"", "x\xff"},
      {"x", "", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.s, c.cutset), c.want) << Quote(c.s);
}

// With "--" as separator, "a--b---c" ends in "-c" because matching resumes right after each match;
// an empty sep splits per code point, with each invalid byte as its own part, and gives no parts
// at all for an empty s.
TEST(TextSplit, EdgeCases) {
  struct {
    std::string s, sep;
    Strings want;
  } cases[] = {
      {"", ",", {""}},
      {"a", ",", {"a"}},
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {",", ",", {"", ""}},
      {"a--b---c", "--", {"a", "b", "-c"}},
      {"", "", {}},
      {"aé✓", "", {"a", "é", "✓"}},
      {"é\xff\xe2\x9c", "", {"é", "\xff", "\xe2", "\x9c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Split(c.s, c.sep), c.want) << Quote(c.s);
    // SplitIter takes only a non-empty separator, so the empty-sep cases stop after Split.
    if (c.sep.empty()) continue;
    Strings walked;  // the lazy walk gives the same parts
    SplitIter it{c.s, c.sep};
    for (std::string_view part; it.Next(&part);) walked.emplace_back(part);
    EXPECT_EQ(walked, c.want) << Quote(c.s);
  }
}

TEST(TextFields, SplitsOnWhiteSpaceRuns) {
  EXPECT_EQ(Fields(""), Strings{});
  EXPECT_EQ(Fields(" \t\n"), Strings{});
  // No-break space and ideographic space separate fields just like ASCII blanks.
  EXPECT_EQ(Fields("  a \t b\u00a0c\u3000 "), (Strings{"a", "b", "c"}));
  // Zero width space is not white space, so x and y stay one field.
  EXPECT_EQ(Fields("x\u200by"), Strings{"x\u200by"});
  // Each invalid byte, set off by blanks, forms its own field.
  EXPECT_EQ(Fields("\xff \xff"), (Strings{"\xff", "\xff"}));
}

// Replacement runs left to right without rescanning, so "aaaa" with "aa" to "a" matches twice and
// gives "aa"; an empty from inserts at each code-point boundary, so the two-byte "é" gets two
// insertions, not three.
TEST(TextJoinReplace, GoSemantics) {
  EXPECT_EQ(Join({}, ","), "");
  EXPECT_EQ(Join({"a"}, ","), "a");
  EXPECT_EQ(Join({"a", "", "b"}, ", "), "a, , b");

  struct {
    std::string s, from, to, want;
  } cases[] = {
      {"aaa", "a", "b", "bbb"},
      {"aaaa", "aa", "a", "aa"},  // no rescanning of replaced text
      {"abc", "x", "y", "abc"},
      {"abab", "ab", "", ""},
      {"ab", "", "-", "-a-b-"},
      {"é", "", "-", "-é-"},
      {"", "", "-", "-"},
      {"abc", "b", "b", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.s, c.from, c.to), c.want) << c.s;

  // The empty string occurs in every string.
  EXPECT_TRUE(Contains("abc", ""));
  EXPECT_TRUE(Contains("abc", "bc"));
  EXPECT_FALSE(Contains("abc", "cb"));
  EXPECT_EQ(TrimPrefix("v1.2", "v"), "1.2");
  EXPECT_EQ(TrimPrefix("1.2", "v"), "1.2");
  // An affix longer than s is never removed.
  EXPECT_EQ(TrimPrefix("v", "vv"), "v");
  EXPECT_EQ(TrimSuffix("a.md.md", ".md"), "a.md");
  EXPECT_EQ(TrimSuffix("md", ".md"), "md");
}

// NFC composes e plus combining acute into é and NFD takes it apart; only the compatibility forms
// turn the fi ligature into "fi" and the circled one into "1", and invalid input comes back
// unchanged even though its é could be decomposed.
TEST(TextNormalize, FormsAndMarks) {
  EXPECT_EQ(Normalize("e\u0301", NormForm::kNFC), "é");
  EXPECT_EQ(Normalize("é", NormForm::kNFD), "e\u0301");
  EXPECT_EQ(Normalize("\ufb01", NormForm::kNFKC), "fi");
  EXPECT_EQ(Normalize("\ufb01", NormForm::kNFC), "\ufb01");
  EXPECT_EQ(Normalize("\u2460", NormForm::kNFKD), "1");
  EXPECT_EQ(Normalize("", NormForm::kNFC), "");
  EXPECT_EQ(Normalize("a\xff\u00e9", NormForm::kNFD), "a\xff\u00e9");

  // Folding accents away: decompose, then drop the non-spacing marks.
  std::string folded;
  // NFKD splits ç, ã and é into base letter and mark and the ligature into f and i, so dropping
  // the Mn marks leaves plain ASCII.
  std::string nfkd = Normalize("Ação é ﬁm", NormForm::kNFKD);
  // Inside the string r.size is at least 1, so i always moves forward and every byte is visited.
  for (size_t i = 0; i < nfkd.size();) {
    Rune r = DecodeRune(nfkd, i);
    if (!IsNonspacingMark(r.value)) AppendRune(folded, r.value);
    i += r.size;
  }
  EXPECT_EQ(folded, "Acao e fim");

  EXPECT_TRUE(IsNonspacingMark(0x301));
  // U+0903 is category Mc, a spacing mark, so it is kept.
  EXPECT_FALSE(IsNonspacingMark(0x903));  // spacing mark
  EXPECT_FALSE(IsNonspacingMark('e'));
}

// The printable set includes a combining mark, a superscript digit, ideographic punctuation and
// U+FFFD; tab, DEL, NEL, no-break space, soft hyphen, line separator, private use, a tag
// character, a surrogate and a value past U+10FFFF are not printable.
TEST(TextIsPrint, Categories) {
  for (char32_t r : {U' ', U'~', U'ç', U'\u0301', U'\u2713', U'\u00b2', U'\u3001',
                     U'\U0001F600', U'\uFFFD'})
    EXPECT_TRUE(IsPrint(r)) << static_cast<uint32_t>(r);
  for (char32_t r : {U'\t', U'\x7f', U'\u0085', U'\u00a0', U'\u00ad', U'\u2028',
                     U'\ue000', U'\U000E0001', static_cast<char32_t>(0xD800),
                     static_cast<char32_t>(0x110000)})
    EXPECT_FALSE(IsPrint(r)) << static_cast<uint32_t>(r);
}

}  // namespace
}  // namespace vorlane::text
