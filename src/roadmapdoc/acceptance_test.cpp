/*
 * Tests acceptance evaluation end to end. Each body is split, fence-masked and parsed into one ML
 * before it is counted. The tables fix which header spellings and box forms count, and how fences
 * and the next bold line bound the section. They also fix when a "Caducou:" line makes an
 * unchecked box lapsed. Separate tests cover reason cutting, the comment mask and the bounds of
 * the header search.
 */
#include "roadmapdoc/acceptance.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "roadmapdoc/fences.h"

namespace vorlane::roadmapdoc {
namespace {

/// Evaluates the one ML of `body` (an ML heading is put in front of it).
AcceptanceEval Eval(const std::string& body) {
  Lines lines = SplitRoadmapLines("### ML-1 x\n" + body);
  LineMask fence = FenceMask(lines);
  std::vector<MLBlock> mls = ParseMLs(lines, fence, 0, static_cast<int>(lines.size()));
  EXPECT_EQ(mls.size(), 1u);
  return AcceptanceEvaluateFull(lines, fence, mls.at(0));
}

struct Counts {
  int met, unmet, lapsed;
  bool has_block;
  std::vector<int> unrecognized;
};

TEST(RoadmapAcceptance, CountsTable) {
  struct Case {
    const char* name;
    std::string body;
    Counts want;
  } cases[] = {
      {"no header, boxes ignored", "- [x] a\n- [ ] b\n", {0, 0, 0, false, {}}},
      {"header without boxes",
       "**Acceptance criteria:**\ntext\n**Status:** x\n- [x] a\n",
       {0, 0, 0, false, {}}},
      {"met, unmet, unrecognised",
       "**Acceptance criteria:**\n- [x] a\n- [X] b\n- [ ] c\n- [~] d\n- [✓] e\n",
       {2, 3, 0, true, {6, 7}}},
      {"Portuguese header with accent", "**Critérios de aceite:**\n- [x] a\n", {1, 0, 0, true, {}}},
      {"Portuguese header without accent",
       "**Criterios de aceite:**\n- [ ] a\n",
       {0, 1, 0, true, {}}},
      {"capital C in Criteria is no header",
       "**Acceptance Criteria:**\n- [x] a\n",
       {0, 0, 0, false, {}}},
      {"capital A in Aceite is no header",
       "**Critérios de Aceite:**\n- [x] a\n",
       {0, 0, 0, false, {}}},
      {"not checkboxes: empty brackets, two blanks, indent, asterisk",
       "**Acceptance criteria:**\n- [] a\n-  [x] b\n  - [x] c\n* [x] d\n- [x] e\n",
       {1, 0, 0, true, {}}},
      {"box inside a fence is no checkbox",
       "**Acceptance criteria:**\n```\n- [ ] a\n```\n- [x] b\n",
       {1, 0, 0, true, {}}},
      {"box inside a comment still counts",
       "**Acceptance criteria:**\n<!--\n- [ ] a\n-->\n",
       {0, 1, 0, true, {}}},
      {"section ends at the next bold line",
       "**Acceptance criteria:**\n- [x] a\n**Notas:** x\n- [ ] b\n",
       {1, 0, 0, true, {}}},
      {"bold line inside a fence does not end the section",
       "**Acceptance criteria:**\n```\n**x**\n```\n- [ ] a\n",
       {0, 1, 0, true, {}}},
      {"header inside a fence is skipped",
       "```\n**Acceptance criteria:**\n```\n- [x] a\n",
       {0, 0, 0, false, {}}},
  };
  // The comment case shows that comments hide only lapsed lines, never boxes.
  for (const Case& c : cases) {
    AcceptanceEval got = Eval(c.body);
    EXPECT_EQ(got.Met, c.want.met) << c.name;
    EXPECT_EQ(got.Unmet, c.want.unmet) << c.name;
    EXPECT_EQ(got.Lapsed, c.want.lapsed) << c.name;
    EXPECT_EQ(got.HasBlock, c.want.has_block) << c.name;
    EXPECT_EQ(got.UnrecognizedLines, c.want.unrecognized) << c.name;
  }
}

// Two or four leading blanks pass, while one blank or a tab does not.
TEST(RoadmapAcceptance, LapsedTable) {
  struct Case {
    const char* name;
    std::string section;  // the lines after the header
    bool lapsed;
  } cases[] = {
      {"two blanks", "- [ ] a\n  Caducou: moved to the next REQ\n", true},
      {"four blanks, no space after colon", "- [ ] a\n    Caducou:x\n", true},
      {"one blank", "- [ ] a\n Caducou: moved\n", false},
      {"tab", "- [ ] a\n\tCaducou: moved\n", false},
      {"nothing after the colon", "- [ ] a\n  Caducou:   \n", false},
      {"comment marker on the line", "- [ ] a\n  Caducou: moved <!-- later -->\n", false},
      {"inside an open comment", "<!--\n- [ ] a\n  Caducou: moved\n-->\n", false},
      {"after a closed comment", "<!-- x -->\n- [ ] a\n  Caducou: moved\n", true},
      {"box on the last line of the section", "- [ ] a\n**Status:** x\n  Caducou: moved\n", false},
  };
  // A "<!--" on the lapsed line itself puts that line in the comment mask, so it fails even though
  // the comment closes on the same line.
  for (const Case& c : cases) {
    AcceptanceEval got = Eval("**Acceptance criteria:**\n" + c.section);
    EXPECT_EQ(got.Lapsed, c.lapsed ? 1 : 0) << c.name;
    EXPECT_EQ(got.Unmet, c.lapsed ? 0 : 1) << c.name;
    EXPECT_EQ(got.LapsedReasons.size(), c.lapsed ? 1u : 0u) << c.name;
  }
}

TEST(RoadmapAcceptance, LapsedReasonsCarryTheirLine) {
  AcceptanceEval got = Eval(
      "**Critérios de aceite:**\n"           // line 2
      "- [x] done\n"                         // 3
      "- [ ] a\n"                            // 4
      "  Caducou: moved to the next REQ \n"  // 5
      "- [ ] b\n"                            // 6
      "   Caducou:\u00a0fora de escopo\r\n"  // 7
      "- [ ] c\n");                          // 8
  EXPECT_EQ(got.Met, 1);
  EXPECT_EQ(got.Lapsed, 2);
  EXPECT_EQ(got.Unmet, 1);
  EXPECT_TRUE(got.HasBlock);
  std::vector<LapsedReason> want = {{5, "moved to the next REQ"}, {7, "fora de escopo"}};
  EXPECT_EQ(got.LapsedReasons, want);
}

TEST(RoadmapAcceptance, ReasonIsCutAfter120Characters) {
  // Exactly 120 ASCII characters are kept whole, with no ellipsis.
  const std::string exact(120, 'a');
  EXPECT_EQ(extractLapsedReason("  Caducou: " + exact, 9), (LapsedReason{9, exact}));
  std::string long_reason;
  for (int i = 0; i < 121; ++i) long_reason += "é";
  LapsedReason cut = extractLapsedReason("  Caducou: " + long_reason + "  ", 3);
  // "é" takes two bytes, so 121 of them are 242 bytes. The cut keeps 120 runes (240 bytes) and
  // adds "…", giving 121 runes.
  EXPECT_EQ(text::RuneCount(cut.Text), 121u);
  EXPECT_EQ(cut.Text, long_reason.substr(0, 240) + "…");
  // The first "Caducou:" is the one that counts.
  EXPECT_EQ(extractLapsedReason("  Caducou: a Caducou: b", 1).Text, "a Caducou: b");
}

TEST(RoadmapAcceptance, CommentMask) {
  Lines lines = {"a",    "<!-- one -->", "b <!-- open", "inside", "```",
                 "<!--", "```",          "end -->",     "c"};
  LineMask fence = FenceMask(lines);
  // Fence marker lines are not fence-masked, so an open comment marks them.
  LineMask want = {false, true, true, true, true, false, true, true, false};
  EXPECT_EQ(htmlCommentMask(lines, fence), want);
}

TEST(RoadmapAcceptance, HeaderSearch) {
  Lines lines = {"### ML-1", "**Acceptance criteria:**", "- [x] a", "**Status:** ok", "x"};
  LineMask fence = FenceMask(lines);
  // The section starts at the header (index 1) and ends at the bold "**Status:**" line, index 3.
  AcceptanceSection s = acceptanceHeader(lines, fence, 0, 5);
  EXPECT_EQ(s.header, 1);
  EXPECT_EQ(s.end, 3);
  // Searching from index 2 misses the header, and end comes back as given.
  s = acceptanceHeader(lines, fence, 2, 5);
  EXPECT_EQ(s.header, -1);
  EXPECT_EQ(s.end, 5);
  // With end 3, the bold line lies outside the range, so the section ends at the given end.
  s = acceptanceHeader(lines, fence, 0, 3);
  EXPECT_EQ(s.header, 1);
  EXPECT_EQ(s.end, 3);
}

}  // namespace
}  // namespace vorlane::roadmapdoc
