/*
 * Tests line splitting and code-fence detection. Each split case is checked against both
 * SplitRoadmapLines and the lazy RoadmapLineIter. Each mask case is checked against scanFences,
 * FenceMask and FenceTextCheck with both line endings, so the eager and streaming walks must
 * agree.
 */
#include "roadmapdoc/fences.h"

#include <gtest/gtest.h>

#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {
namespace {

TEST(RoadmapLines, SplitsAtLineFeedsAndDropsOneCarriageReturn) {
  struct Case {
    std::string text;
    Lines want;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\r\r\nb", {"a\r", "b"}},  // only one carriage return goes
      {"\n\n", {"", "", ""}},
      {"x\ry\n", {"x\ry", ""}},
  };
  // A carriage return that does not precede a line feed stays in the line, and a trailing line
  // feed yields an empty last line.
  for (const Case& c : cases) {
    EXPECT_EQ(SplitRoadmapLines(c.text), c.want) << c.text;
    Lines walked;  // the lazy walk gives the same lines
    RoadmapLineIter it{c.text};
    for (std::string_view line; it.Next(&line);) walked.emplace_back(line);
    EXPECT_EQ(walked, c.want) << c.text;
  }
}

TEST(RoadmapFences, MarkerTest) {
  struct Case {
    const char* line;
    bool found;
    char ch;
    int run;
  } cases[] = {
      {"```", true, '`', 3},          {"```bash", true, '`', 3},
      {"  ~~~~ text", true, '~', 4},  {"\t`````", true, '`', 5},
      {"``", false, 0, 0},            {"`~~", false, 0, 0},
      {"x```", false, 0, 0},          {"", false, 0, 0},
      {"\u3000```", true, '`', 3},  // ideographic space is trimmed
  };
  for (const Case& c : cases) {
    FenceMarker m = DetectFenceMarker(c.line);
    EXPECT_EQ(m.found, c.found) << c.line;
    EXPECT_EQ(m.ch, c.ch) << c.line;
    EXPECT_EQ(m.run, c.run) << c.line;
  }
}

// Each case: the document and the expected mask as a string of '.' and 'x'
// (x = masked), plus the unterminated opening line.
TEST(RoadmapFences, MaskTable) {
  struct Case {
    const char* name;
    Lines lines;
    std::string mask;
    int unterminated;
  } cases[] = {
      {"plain", {"a", "b"}, "..", 0},
      {"simple fence", {"```bash", "## Wave 1 x", "```", "after"}, ".x..", 0},
      {"four backticks not closed by three",
       {"````", "```", "x", "````"}, ".xx.", 0},
      {"four backticks not closed by four with text",
       {"````", "```` no", "````"}, ".x.", 0},
      {"closed by a longer run", {"````", "a", "`````"}, ".x.", 0},
      {"tildes not closed by backticks", {"~~~", "```", "~~~"}, ".x.", 0},
      {"closing run with blanks around", {"```", "a", "  ```  "}, ".x.", 0},
      {"unterminated masks the rest", {"a", "```", "b", "## Wave 0 x"}, "..xx", 2},
      {"second fence after a closed one", {"```", "```", "~~~", "x"}, "...x", 3},
  };
  for (const Case& c : cases) {
    FenceScan scan = scanFences(c.lines);
    std::string got;
    for (bool b : scan.mask) got += b ? 'x' : '.';
    EXPECT_EQ(got, c.mask) << c.name;
    EXPECT_EQ(scan.unterminated, c.unterminated) << c.name;
    EXPECT_EQ(FenceMask(c.lines), scan.mask) << c.name;
    // The check over the text, with either line ending, finds the same line.
    for (const char* eol : {"\n", "\r\n"}) {
      std::string text;
      for (const std::string& line : c.lines) text += line + eol;
      FenceCheck check = FenceTextCheck(text);
      EXPECT_EQ(check.line, c.unterminated) << c.name;
      EXPECT_EQ(check.status.ok(), c.unterminated == 0) << c.name;
    }
  }
}

TEST(RoadmapFences, CheckNamesTheOpeningLine) {
  FenceCheck ok = FenceMaskCheck(SplitRoadmapLines("```\nx\n```\n"));
  EXPECT_EQ(ok.line, 0);
  EXPECT_TRUE(ok.status.ok());

  FenceCheck open = FenceMaskCheck(SplitRoadmapLines("a\r\nb\r\n~~~~\r\nc\r\n~~~\r\n"));
  EXPECT_EQ(open.line, 3);
  ASSERT_FALSE(open.status.ok());
  EXPECT_EQ(open.status.error().message, "unterminated code fence starting at line 3");
}

}  // namespace
}  // namespace vorlane::roadmapdoc
