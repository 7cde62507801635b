/*
 * Tests gate parsing, the Wave 0 diagnosis and started-work detection through tables of small
 * roadmaps, and checks that parallel readers agree. Roadmap builds a document with front matter, a
 * Wave 0 holding a gate block and a Wave 1 of MLs. ParseGatesLines and ParseGates run on each
 * case, so both must give the same count or error.
 */
#include "roadmapdoc/gates.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "roadmapdoc/acceptance.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"

namespace vorlane::roadmapdoc {
namespace {

// Parses the whole document, the range a caller would pass for a text with one wave.
Result<std::vector<GateCmd>> Gates(const std::string& text) {
  Lines lines = SplitRoadmapLines(text);
  return ParseGatesLines(lines, 0, static_cast<int>(lines.size()));
}

TEST(RoadmapGates, ParsesTheBashFenceAfterTheHeader) {
  Result<std::vector<GateCmd>> got = Gates(
      "## Wave 0 Threat model\n"        // 1
      "**Gates da wave:**\n"            // 2
      "Run these before moving on.\n"   // 3
      "\n"                              // 4
      "  ```bash  \n"                   // 5
      "# a comment\n"                   // 6
      "\n"                              // 7
      "  make test \\\n"                // 8
      "    --verbose\n"                 // 9
      "exit 1 # placeholder\n"          // 10
      "```\n"                           // 11
      "**Gates da wave:**\n"            // 12 a second block is ignored
      "```bash\n"
      "other\n"
      "```\n");
  ASSERT_TRUE(got.ok()) << got.error().message;
  std::vector<GateCmd> want = {{8, "make test \\"}, {9, "--verbose"}, {10, "exit 1 # placeholder"}};
  EXPECT_EQ(*got, want);
}

// Every error case expects zero commands, and the count is only checked on success.
TEST(RoadmapGates, OutcomesTable) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // "" = success
    size_t commands;
  } cases[] = {
      {"no header", "## Wave 0 t\n```bash\nmake\n```\n", "", 0},
      {"only blank and comment lines", "**Gates da wave:**\n```bash\n\n  # x\n```\n", "", 0},
      {"header inside a fence is skipped, the next one counts",
       "```\n**Gates da wave:**\n```\n**Gates da wave:**\n```bash\nmake\n```\n", "", 1},
      {"sh fence is not a gate block",
       "**Gates da wave:**\n```sh\nmake\n```\n### ML-1\n",
       "gates block not found: '**Gates da wave:**' at line 1 is not followed by a ```bash "
       "fence before the next heading",
       0},
      {"blank between backticks and bash",
       "x\n**Gates da wave:**\n``` bash\nmake\n```\n",
       "gates block not found: '**Gates da wave:**' at line 2 is not followed by a ```bash "
       "fence before the next heading",
       0},
      {"level-two heading ends the search",
       "**Gates da wave:**\n## Wave 1 t\n```bash\nmake\n```\n",
       "gates block not found: '**Gates da wave:**' at line 1 is not followed by a ```bash "
       "fence before the next heading",
       0},
      {"unterminated gate fence", "a\n**Gates da wave:**\n```bash\nmake\n",
       "unterminated gates fence starting at line 3", 0},
      {"four backticks do not close a gate fence", "**Gates da wave:**\n```bash\nmake\n````\n",
       "unterminated gates fence starting at line 2", 0},
  };
  // Both entry points run on the same text so their counts and messages must match.
  for (const Case& c : cases) {
    Result<std::vector<GateCmd>> got = Gates(c.text);
    Lines lines = SplitRoadmapLines(c.text);
    Result<std::vector<std::string>> texts = ParseGates(lines, 0, static_cast<int>(lines.size()));
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().message;
      EXPECT_EQ(got->size(), c.commands) << c.name;
      ASSERT_TRUE(texts.ok()) << c.name;
      EXPECT_EQ(texts->size(), c.commands) << c.name;
    } else {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().message, c.error) << c.name;
      ASSERT_FALSE(texts.ok()) << c.name;
      EXPECT_EQ(texts.error().message, c.error) << c.name;
    }
  }
}

// Indexes in the comments are 0-based, while messages report 1-based lines.
TEST(RoadmapGates, RangeLimitsTheSearch) {
  Lines lines = SplitRoadmapLines(
      "## Wave 0 t\n"          // 0
      "text\n"                 // 1
      "## Wave 1 u\n"          // 2
      "**Gates da wave:**\n"   // 3
      "```bash\n"              // 4
      "make\n"                 // 5
      "```\n");                // 6
  Result<std::vector<std::string>> wave0 = ParseGates(lines, 0, 2);
  ASSERT_TRUE(wave0.ok());
  EXPECT_TRUE(wave0->empty());
  // A closing line past the range end does not count.
  Result<std::vector<std::string>> cut = ParseGates(lines, 2, 6);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "unterminated gates fence starting at line 5");
}

/// A roadmap with a Wave 0 whose gate block is `gates` (the lines inside
/// the bash fence, or a whole replacement block when it starts with "!"),
/// and MLs with the given status lines ("-" for an ML without one).
std::string Roadmap(const std::string& gates, const std::vector<std::string>& statuses,
                    const std::string& extra = "") {
  // Front matter and a title come before Wave 0, so waves are found after unrelated lines.
  std::string doc = "---\nstatus: WIP\n---\n# Roadmap\n\n## Wave 0 Threat model\n\n";
  // A "!" prefix replaces the whole gate block, which lets cases omit the header or use a fence
  // other than bash.
  if (gates.rfind("!", 0) == 0)
    doc += gates.substr(1);
  else
    doc += "**Gates da wave:**\n```bash\n" + gates + "```\n";
  doc += "\n## Wave 1 Build\n\n";
  // MLs are numbered from 1 in the order of `statuses`, all inside Wave 1.
  int n = 1;
  for (const std::string& s : statuses) {
    doc += "### ML-" + std::to_string(n++) + " work\n";
    if (s != "-") doc += "**Status:** " + s + "\n";
    doc += "\n";
  }
  return doc + extra;
}

// Each case checks both the diagnosis and hasAnyNonPendingML, since every non-OK diagnosis needs
// started work. The not-started cases show placeholder, empty and unreadable gates all reported as
// OK.
TEST(RoadmapWave0, DiagnosisTable) {
  struct Case {
    const char* name;
    std::string text;
    Wave0Gate want;
    bool started;
  } cases[] = {
      {"placeholder, nothing started", Roadmap("exit 1\n", {"⬜ Pendente", "⬜"}), wave0GateOK,
       false},
      {"placeholder, one complete", Roadmap("exit 1\n", {"⬜", "✅ Done"}), wave0GatePlaceholder,
       true},
      {"placeholder, one abandoned", Roadmap("exit 1\n", {"🚫"}), wave0GatePlaceholder, true},
      {"placeholder, ML without status", Roadmap("exit 1\n", {"⬜", "-"}), wave0GatePlaceholder,
       true},
      {"placeholder, malformed wave", Roadmap("exit 1\n", {"⬜"}, "## Wave X later\n"),
       wave0GatePlaceholder, true},
      {"exit 10 and commented exit 1 are placeholders",
       Roadmap("exit 10\nexit 1 # TODO\n", {"concluído"}), wave0GatePlaceholder, true},
      {"one real gate", Roadmap("exit 1\nmake threat-check\n", {"✅"}), wave0GateOK, true},
      {"no gate block", Roadmap("!no gates here\n", {"✅"}), wave0GateMissing, true},
      {"empty gate fence", Roadmap("# nothing yet\n\n", {"✅"}), wave0GateMissing, true},
      {"empty gate fence, not started", Roadmap("\n", {"⬜"}), wave0GateOK, false},
      {"unreadable gate block", Roadmap("!**Gates da wave:**\n```sh\nmake\n```\n", {"✅"}),
       wave0GateMalformed, true},
      {"unreadable gate block, not started",
       Roadmap("!**Gates da wave:**\n```sh\nmake\n```\n", {"⬜"}), wave0GateOK, false},
      {"unterminated fence anywhere", Roadmap("make\n", {"⬜"}, "```\nopen\n"),
       wave0GateMalformed, true},
      {"no Wave 0", "## Wave 1 a\n### ML-1\n**Status:** ✅\n", wave0GateOK, true},
      {"no waves at all", "# Roadmap\n### ML-1\n", wave0GateOK, false},
      {"two waves labelled 0: the first counts",
       "## Wave 0 a\n**Gates da wave:**\n```bash\nexit 1\n```\n"
       "## Wave 0 b\n**Gates da wave:**\n```bash\nmake\n```\n### ML-1\n**Status:** Done\n",
       wave0GatePlaceholder, true},
      {"the second Wave 0 real gate does not help",
       "## Wave 0 a\n**Gates da wave:**\n```bash\nmake\n```\n"
       "## Wave 0 b\n**Gates da wave:**\n```bash\nexit 1\n```\n### ML-1\n**Status:** Done\n",
       wave0GateOK, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wave0GateDiagnosis(c.text), c.want) << c.name;
    EXPECT_EQ(hasAnyNonPendingML(c.text), c.started) << c.name;
  }
}

// An ML before the first wave is never inspected, and an empty text yields one empty line and no
// waves.
TEST(RoadmapWave0, MLsOutsideWavesDoNotStartWork) {
  EXPECT_FALSE(hasAnyNonPendingML("# R\n### ML-1 stray\n**Status:** ✅\n## Wave 1 a\n"));
  EXPECT_FALSE(hasAnyNonPendingML(""));
}

// The dashboard calls the grammar from several request threads at once; the
// patterns are compiled on first use, so the threads race to that first use.
TEST(RoadmapConcurrency, ParallelReadersAgree) {
  // Wave 0 holds a placeholder gate. Wave 1 gets ML-1 to ML-3 from the statuses, then ML-9 with
  // three checkbox items, so `mls` has four entries and mls[1] is the cancelled one.
  const std::string doc =
      Roadmap("exit 1\n", {"✅", "❌ Cancelado", "⬜"}) +
      "### ML-9 more\n**Critérios de aceite:**\n- [x] a\n- [ ] b\n  Caducou: fora\n- [~] c\n";
  // Atomic because every worker thread may increment it.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        Lines lines = SplitRoadmapLines(doc);
        LineMask mask = FenceMask(lines);
        ParsedWaves parsed = ParseWaves(lines, mask);
        std::vector<MLBlock> mls = ParseMLs(lines, mask, parsed.waves.at(1).Start,
                                            parsed.waves.at(1).End);
        // Evaluates the last ML, ML-9, where the test expects one met, one lapsed and one unmet
        // criterion.
        AcceptanceEval eval = AcceptanceEvaluateFull(lines, mask, mls.back());
        // A mismatch is counted rather than asserted, so a failure in a worker thread reaches the
        // main thread.
        bool ok = parsed.waves.size() == 2 && mls.size() == 4 &&
                  StatusCategory(MLStatusMarker(lines, mask, mls[1]).text) ==
                      StatusCategoryAbandoned &&
                  eval.Met == 1 && eval.Lapsed == 1 && eval.Unmet == 1 &&
                  Wave0GateDiagnosis(doc) == wave0GatePlaceholder && HasWave0(doc) &&
                  DuplicateWaveOrMLLabels(doc).empty();
        if (!ok) ++mismatches;
      }
    });
  }
  // Joining first makes every increment visible before the count is read.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace vorlane::roadmapdoc
