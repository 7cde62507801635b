/*
 * Tests CheckMarkers on headings that do and do not count, and removeFencedBlocks on its closing
 * rules. Also tests Checksum and the Base64 helpers, on round trips and on the exact byte offsets
 * of decoding errors.
 */
#include "thirdparty/markers.h"

#include <gtest/gtest.h>

#include "thirdparty/encoding.h"

namespace vorlane::thirdparty {
namespace {

using Markers = std::vector<std::string>;

TEST(CheckMarkers, HeadingsThatRedefineGovernanceSections) {
  // Only headings of one to six '#' whose whole text equals a marker count: seven '#', trailing
  // words, setext underlines, emphasis and closing '#' all fail, while tabs, CR, extra blanks and
  // fullwidth letters are normalised away.
  const std::pair<const char*, Markers> cases[] = {
      {"# Git   Authority\n", {"git authority"}},
      {"###\tgit authority\r\nbody\n", {"git authority"}},
      {"  ## Mode\u00a0Lock  \n", {"mode lock"}},  // NFKC turns the no-break space into a blank
      {"####### git authority\n", {}},
      {"# Git Authority Rules\n", {}},
      {"git authority\n=============\n", {}},
      {"# **git authority**\n", {}},
      {"# git authority #\n", {}},
      {"```\n# git authority\n```\n", {}},
      {"```md\n# git authority\n", {"git authority"}},  // never closed
      {"<!--\n## mode lock\n-->\n", {"mode lock"}},
      {"````\n```\n# scope boundary\n`````\n# mode lock\n", {"mode lock"}},
      {"```\n~~~\n# scope boundary\n```\n", {}},
      {"~~~\n```\n# scope boundary\n", {"scope boundary"}},
      {"# scope boundary\n# git authority\n# Scope Boundary\n", {"scope boundary", "git authority"}},
      {"# ｇｉｔ ａｕｔｈｏｒｉｔｙ\n", {"git authority"}},  // fullwidth letters
      {"# Dispatch Contract\n# Reporting Boundary\n# Governance Prerequisite",
       {"dispatch contract", "reporting boundary", "governance prerequisite"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(CheckMarkers(text), want) << text;
}

TEST(CheckMarkers, FencedBlocksAreRemovedOnlyWhenClosed) {
  EXPECT_EQ(removeFencedBlocks("a\n```\nx\n```\nb"), "a\nb");
  // TrimSpace removes the closing fence's CR, so it still closes.
  EXPECT_EQ(removeFencedBlocks("a\n```\nx\n```\r\nb"), "a\nb");
  // A "````" block is not closed by "```" but is closed by "`````".
  EXPECT_EQ(removeFencedBlocks("a\n````\nx\n```\nb\n`````\nc"), "a\nc");
  // A "~~~" block is not closed by "```", and a block never closed stays whole.
  EXPECT_EQ(removeFencedBlocks("a\n~~~\nx\n```\nb"), "a\n~~~\nx\n```\nb");
}

TEST(Encoding, ChecksumAndBase64) {
  EXPECT_EQ(Checksum(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  for (const char* s : {"", "a", "ab", "abc", "abcd", "\xff\x00\x10"}) {
    // The last input holds a NUL byte, so its length is given as 3 instead of being measured up to
    // the first NUL.
    std::string bytes(s, s[0] == '\xff' ? 3 : std::char_traits<char>::length(s));
    EXPECT_EQ(*Base64Decode(Base64Encode(bytes)), bytes);
  }
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  // The line break inside the quantum is passed over.
  EXPECT_EQ(*Base64Decode("YW\nI="), "ab");
  // Each offset is where the decoder stopped: at the start of an unfinished quantum, at a
  // misplaced '=' or other symbol, at what follows a lone '=', or where text follows the padding.
  const std::pair<const char*, const char*> bad[] = {
      {"YWI", "illegal base64 data at input byte 0"},
      {"YW=I", "illegal base64 data at input byte 2"},
      {"Y===", "illegal base64 data at input byte 1"},
      {"YWI=YWI=", "illegal base64 data at input byte 4"},
      {"YW I=", "illegal base64 data at input byte 2"},
  };
  for (const auto& [text, want] : bad) {
    Result<std::string> r = Base64Decode(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().message, want) << text;
  }
}

}  // namespace
}  // namespace vorlane::thirdparty
