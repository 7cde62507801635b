/*
 * Table tests for the wave parser, HasWave0, label splitting and ordering, and the duplicate-label
 * messages. Each table feeds inline roadmap text to the public functions and names the failing
 * case by streaming its name or text into the expectation. Parse mirrors the real pipeline: it
 * masks fenced lines with FenceMask before calling ParseWaves.
 */
#include "roadmapdoc/waves.h"

#include <gtest/gtest.h>

#include "roadmapdoc/fences.h"

namespace vorlane::roadmapdoc {
namespace {

// This helper uses FenceMask rather than scanFences, so unlike HasWave0 it still parses text that
// has an unterminated fence.
ParsedWaves Parse(const std::string& text) {
  Lines lines = SplitRoadmapLines(text);
  return ParseWaves(lines, FenceMask(lines));
}

// Expected End values include the empty last line that a final newline produces. For example, "##
// Wave 1 \nx\n" has three lines, so its wave is {"1", 0, 3}. Start and End are 0-based, while
// malformed lines are 1-based.
TEST(RoadmapWaves, HeadingsTable) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<WaveBlock> waves;
    std::vector<MalformedWave> malformed;
  } cases[] = {
      {"label without trailing blank is no wave", "## Wave 1\n", {}, {}},
      {"trailing blank makes a wave", "## Wave 1 \nx\n", {{"1", 0, 3}}, {}},
      {"colon label is malformed", "# R\n## Wave 1: Setup\n", {}, {{2, "1:"}}},
      {"letter label is malformed", "## Wave A title\n", {}, {{1, "A"}}},
      {"2-b and 2b are valid", "## Wave 2-b t\n## Wave 2b t\n", {{"2-b", 0, 1}, {"2b", 1, 3}}, {}},
      {"2--b and 2-b-c are malformed", "## Wave 2--b t\n## Wave 2-b-c t\n", {},
       {{1, "2--b"}, {2, "2-b-c"}}},
      {"lower-case, level three, no blank after hashes",
       "## wave 1 t\n### Wave 1 t\n##Wave 1 t\n", {}, {}},
      {"heading inside a fence is ignored; a ## line inside a fence does not end a wave",
       "## Wave 1 a\n```\n## Wave 2 b\n## other\n```\nend\n", {{"1", 0, 7}}, {}},
      {"level-one heading does not end the last wave", "## Wave 1 a\n# Appendix\nx", {{"1", 0, 3}},
       {}},
      {"any other level-two heading ends a wave", "## Wave 1 a\nx\n## Notes\ny\n", {{"1", 0, 2}},
       {}},
      {"a malformed heading ends the wave before it", "## Wave 1 a\n## Wave X b\n## Wave 2 c\n",
       {{"1", 0, 1}, {"2", 2, 4}}, {{2, "X"}}},
      {"level-three heading does not end a wave", "## Wave 0 t\n### ML-1 x\n", {{"0", 0, 3}}, {}},
      {"CRLF parses like LF", "## Wave 0 t\r\n### ML-1\r\n## Wave 1 u\r\n",
       {{"0", 0, 2}, {"1", 2, 4}}, {}},
      {"multi-byte title", "## Wave 3 Segurança ✓\n", {{"3", 0, 2}}, {}},
      {"invalid byte in a label is malformed, not lost", "## Wave 1\xff t\n", {}, {{1, "1\xff"}}},
  };
  // Waves and malformed headings are checked separately, so a wrong list in one does not hide the
  // result of the other.
  for (const Case& c : cases) {
    ParsedWaves got = Parse(c.text);
    EXPECT_EQ(got.waves, c.waves) << c.name;
    EXPECT_EQ(got.malformed, c.malformed) << c.name;
  }
}

// "00" and "0a" have number 0 but are not the label "0". "## Wave 0\n" lacks the blank after the
// label, so it is no heading. A fenced heading is masked, and an unterminated fence rejects even a
// visible wave 0.
TEST(RoadmapWaves, HasWave0) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"## Wave 0 Threat model\n", true},
      {"## Wave 00 t\n## Wave 0a t\n", false},
      {"## Wave 0\n", false},
      {"```\n## Wave 0 t\n```\n", false},
      {"## Wave 0 t\n```\n", false},  // unterminated fence
      {"## Wave 1 t\n## Wave 0 t\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasWave0(c.text), c.want) << c.text;
}

TEST(RoadmapWaveLabels, SplitAndCompare) {
  EXPECT_EQ(SplitWaveLabel("3"), (WaveLabelParts{3, ""}));
  EXPECT_EQ(SplitWaveLabel("2b"), (WaveLabelParts{2, "b"}));
  EXPECT_EQ(SplitWaveLabel("2-b"), (WaveLabelParts{2, "b"}));
  EXPECT_EQ(SplitWaveLabel("12a3"), (WaveLabelParts{12, "a3"}));
  EXPECT_EQ(SplitWaveLabel("x"), (WaveLabelParts{0, "x"}));
  EXPECT_EQ(SplitWaveLabel("--a"), (WaveLabelParts{0, "-a"}));
  // Twenty-three digits overflow int64_t, so the number saturates instead of wrapping.
  EXPECT_EQ(SplitWaveLabel("99999999999999999999999").number, INT64_MAX);

  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"10", "9", 1},   {"2a", "2", 1},   {"2A", "2a", 0},  {"2", "2a", -1},
      {"2a", "2-B", -1}, {"2-B", "2b", 0}, {"2b", "10", -1}, {"01", "1", 0},
      {"3", "3", 0},    {"99999999999999999999", "1", 1},
  };
  // Each pair is also checked with the arguments swapped, and the result must be negated. This
  // keeps the ordering antisymmetric, which sorting by it needs.
  for (const Case& c : cases) {
    EXPECT_EQ(CompareWaveLabels(c.a, c.b), c.want) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareWaveLabels(c.b, c.a), -c.want) << c.b << " vs " << c.a;
  }
}

TEST(RoadmapDuplicates, MessagesSortedWithQuotedLabelsAndLineLists) {
  const std::string text =
      "## Wave 1 a\n"          // 1
      "### ML-1A first\n"      // 2
      "<!--\n"                 // 3
      "### ML-2 hidden\n"      // 4 comments are not masked here
      "-->\n"                  // 5
      "## Wave 2 b\n"          // 6
      "### ML-1A again\n"      // 7
      "```\n"                  // 8
      "## Wave 1 fenced\n"     // 9
      "### ML-2 fenced\n"      // 10
      "```\n"                  // 11
      "### ML-2\n"             // 12
      "## Wave \"q\" x\n"      // 13
      "## Wave \"q\" y\n"      // 14
      "## Wave 1 c\n"          // 15
      "### ml-1a lower\n";     // 16 not an ML heading
  // The messages are in byte order, the line lists come from text::FormatList, and text::Quote
  // escapes the inner quotes of the "q" label.
  std::vector<std::string> want = {
      "duplicate ML label \"ML-1A\" at lines [2 7]",
      "duplicate ML label \"ML-2\" at lines [4 12]",
      "duplicate Wave label \"1\" at lines [1 15]",
      "duplicate Wave label \"\\\"q\\\"\" at lines [13 14]",
  };
  EXPECT_EQ(DuplicateWaveOrMLLabels(text), want);
}

// Labels match case-sensitively. An unterminated fence masks every line after it instead of
// rejecting the text. A multi-byte label is quoted unchanged.
TEST(RoadmapDuplicates, CaseSensitiveAndUnterminatedFenceOnlyMasks) {
  EXPECT_TRUE(DuplicateWaveOrMLLabels("## Wave 2a x\n## Wave 2A y\n").empty());
  EXPECT_TRUE(DuplicateWaveOrMLLabels("### ML-1\n```\n### ML-1\n").empty());
  EXPECT_EQ(DuplicateWaveOrMLLabels("### ML-é\n### ML-é\n"),
            std::vector<std::string>{"duplicate ML label \"ML-é\" at lines [1 2]"});
}

}  // namespace
}  // namespace vorlane::roadmapdoc
