/*
 * Tests ML block boundaries and status-line extraction on documents with code fences.
 */
#include "roadmapdoc/mls.h"

#include <gtest/gtest.h>

#include "roadmapdoc/fences.h"

namespace vorlane::roadmapdoc {
namespace {

TEST(RoadmapMLs, HeadingsAndEnds) {
  const std::string text =
      "### ML-0 before any wave\n"  // 0
      "## Wave 1 a\n"               // 1
      "### ML-1A first\n"           // 2
      "#### detail\n"               // 3  neither starts nor ends an ML
      "```\n"                       // 4
      "### ML-9 fenced\n"           // 5
      "## fenced\n"                 // 6
      "```\n"                       // 7
      "### ML-1A: colon kept\n"     // 8
      "### Notes\n"                 // 9  ends ML-1A: but is no ML
      "### ML-2\n"                  // 10
      "## Wave 2 b\n"               // 11
      "### ML-3 x\n";               // 12
  Lines lines = SplitRoadmapLines(text);
  LineMask mask = FenceMask(lines);
  std::vector<MLBlock> want = {{"ML-1A", 2, 8}, {"ML-1A:", 8, 9}, {"ML-2", 10, 11}};
  EXPECT_EQ(ParseMLs(lines, mask, 1, 11), want);
  // Over the whole document an ML before the first wave is found too; the
  // callers only look inside waves.
  EXPECT_EQ(ParseMLs(lines, mask, 0, 2), (std::vector<MLBlock>{{"ML-0", 0, 1}}));
  EXPECT_EQ(ParseMLs(lines, mask, 11, 14), (std::vector<MLBlock>{{"ML-3", 12, 14}}));
  // Ranges beyond the document are clamped, not trusted.
  EXPECT_EQ(ParseMLs(lines, mask, 11, 1000), (std::vector<MLBlock>{{"ML-3", 12, 14}}));
  // An end below start is clamped up to start, giving an empty range.
  EXPECT_TRUE(ParseMLs(lines, mask, 5, 2).empty());
}

// Cases show that the pattern must start the line, that only the first status counts and that
// fenced lines are skipped. They also show that Unicode space and a CR are trimmed and that
// invalid bytes pass through.
TEST(RoadmapMLs, StatusLineTable) {
  struct Case {
    const char* name;
    std::string ml;
    MLStatus want;
  } cases[] = {
      {"plain", "### ML-1\n**Status:** ✅ Done today\n", {"✅ Done today", true}},
      {"empty status", "### ML-1\n**Status:**\n", {"", true}},
      {"only the first counts", "### ML-1\n**Status:** ⬜\n**Status:** ✅\n", {"⬜", true}},
      {"must start the line", "### ML-1\n - **Status:** ✅\n  **Status:** ✅\n", {"", false}},
      {"inside a fence", "### ML-1\n```\n**Status:** ✅\n```\n", {"", false}},
      {"trimmed of Unicode space", "### ML-1\n**Status:**\u00a0 concluído \u3000\r\n",
       {"concluído", true}},
      {"invalid bytes kept", "### ML-1\n**Status:** ok\xfe\n", {"ok\xfe", true}},
      {"none", "### ML-1\ntext\n", {"", false}},
  };
  // Each case must yield exactly one ML, so the status is read from the block ParseMLs returns, as
  // callers do.
  for (const Case& c : cases) {
    Lines lines = SplitRoadmapLines(c.ml);
    LineMask mask = FenceMask(lines);
    std::vector<MLBlock> mls = ParseMLs(lines, mask, 0, static_cast<int>(lines.size()));
    ASSERT_EQ(mls.size(), 1u) << c.name;
    MLStatus got = MLStatusMarker(lines, mask, mls[0]);
    EXPECT_EQ(got.text, c.want.text) << c.name;
    EXPECT_EQ(got.found, c.want.found) << c.name;
  }
}

}  // namespace
}  // namespace vorlane::roadmapdoc
