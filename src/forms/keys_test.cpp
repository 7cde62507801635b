#include "forms/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::forms {
namespace {

// The keys in `chunks` as a reader that gets them one read at a time would
// see them: unfinished sequences wait for the next chunk, and after the last
// chunk nothing more may follow.
std::vector<Key> DecodeChunks(const std::vector<std::string>& chunks) {
  std::vector<Key> keys;
  std::string pending;
  for (size_t c = 0; c <= chunks.size(); ++c) {
    bool more = c < chunks.size();
    if (more) pending += chunks[c];
    size_t pos = 0;
    while (pos < pending.size()) {
      Key k;
      size_t n = DecodeKey(std::string_view(pending).substr(pos), more, &k);
      if (n == 0) break;
      pos += n;
      keys.push_back(k);
    }
    pending.erase(0, pos);
  }
  return keys;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) {
    s += std::to_string(static_cast<int>(k.code));
    if (k.code == KeyCode::kRune) s += ":" + std::to_string(static_cast<uint32_t>(k.rune));
    s += " ";
  }
  return s;
}

TEST(FormsDecodeKey, SequencesGiveTheSameKeysHoweverTheInputIsSplit) {
  using K = KeyCode;
  struct Case {
    std::string bytes;
    std::vector<Key> want;
  } cases[] = {
      {"a\r\t\x7f\x08\x03", {{K::kRune, U'a'}, {K::kEnter}, {K::kTab}, {K::kBackspace},
                             {K::kBackspace}, {K::kCtrlC}}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{K::kUp}, {K::kDown}, {K::kRight}, {K::kLeft}}},
      {"\x1bOA\x1bOB\x1bOH\x1bOF", {{K::kUp}, {K::kDown}, {K::kHome}, {K::kEnd}}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[3~\x1b[Z",
       {{K::kHome}, {K::kEnd}, {K::kHome}, {K::kEnd}, {K::kHome}, {K::kEnd}, {K::kDelete},
        {K::kShiftTab}}},
      // modifiers do not change the key; unknown sequences vanish whole
      {"\x1b[1;5A\x1b[15~x\x1b[200~", {{K::kUp}, {K::kNone}, {K::kRune, U'x'}, {K::kNone}}},
      // UTF-8 of two, three and four bytes
      {"é日😀", {{K::kRune, U'é'}, {K::kRune, U'日'}, {K::kRune, U'😀'}}},
      // invalid bytes and stray controls are dropped, the text around kept
      {"a\xff\xc3(b\x02", {{K::kRune, U'a'}, {K::kNone}, {K::kNone}, {K::kRune, U'('},
                           {K::kRune, U'b'}, {K::kNone}}},
      // a lone ESC at the very end is the Escape key; ESC before a key is
      // Escape then that key
      {"\x1bq\x1b", {{K::kEscape}, {K::kRune, U'q'}, {K::kEscape}}},
      {"\x01\x04\x05\x0b\x15\x17", {{K::kCtrlA}, {K::kCtrlD}, {K::kCtrlE}, {K::kCtrlK},
                                   {K::kCtrlU}, {K::kCtrlW}}},
  };
  for (const Case& c : cases) {
    const std::string want = Describe(c.want);
    EXPECT_EQ(Describe(DecodeChunks({c.bytes})), want) << c.bytes;
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(Describe(DecodeChunks({c.bytes.substr(0, cut), c.bytes.substr(cut)})), want)
          << c.bytes << " cut at " << cut;
    }
    std::vector<std::string> bytewise;
    for (char ch : c.bytes) bytewise.emplace_back(1, ch);
    EXPECT_EQ(Describe(DecodeChunks(bytewise)), want) << c.bytes << " byte by byte";
  }
}

TEST(FormsDecodeKey, UnfinishedInputWaitsOnlyWhileMoreMayFollow) {
  Key k;
  for (std::string part : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xe6\x97"}) {
    EXPECT_EQ(DecodeKey(part, true, &k), 0u) << part;
    EXPECT_EQ(DecodeKey(part, false, &k), part == "\x1bO" ? 1u : part.size()) << part;
  }
  EXPECT_EQ(DecodeKey("", false, &k), 0u);
  // an endless CSI sequence is given up instead of buffered forever
  std::string junk = "\x1b[" + std::string(100, '1');
  EXPECT_GT(DecodeKey(junk, true, &k), 0u);
  EXPECT_EQ(k.code, KeyCode::kNone);
}

}  // namespace
}  // namespace vorlane::forms
