// The roadmap structure rules end to end through `vorlane validate --json`:
// Wave 0 presence and its cut-off, the Wave 0 gate, duplicate labels and
// unterminated code fences. Only the findings of the roadmap_* rules are
// compared, so other rules' findings on the same fixtures do not matter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness.h"
#include "rules_findings.h"

namespace vorlane::testing {
namespace {

/// A roadmap: frontmatter (with `date` when given), an optional Wave 0 with
/// the given bash gate lines, and one wave of MLs with the given statuses.
std::string Roadmap(const std::string& date, bool wave0, const std::string& gates,
                    const std::vector<std::string>& statuses, const std::string& tail = "") {
  std::string doc = "---\nstatus: WIP\n";
  if (!date.empty()) doc += "date: " + date + "\n";
  doc += "---\n# Roadmap\n\n";
  if (wave0) doc += "## Wave 0 Threat model\n\n**Gates da wave:**\n```bash\n" + gates + "```\n\n";
  doc += "## Wave 1 Build\n\n";
  for (size_t i = 0; i < statuses.size(); ++i)
    doc += "### ML-" + std::to_string(i + 1) + " step\n**Status:** " + statuses[i] + "\n\n";
  return doc + tail;
}

class RoadmapRules : public ::testing::Test {
 protected:
  void SetUp() override {
    p.GitInit();
    p.Write("docs/adr/.keep", "");
  }
  /// The findings of the roadmap_* rules.
  std::vector<std::string> Findings() {
    return RuleFindings(p.Run({"validate", "--json"}),
                        [](const std::string& rule) { return rule.starts_with("roadmap_"); });
  }
  TempProject p;
};

TEST_F(RoadmapRules, Wave0RequiredAndItsCutoff) {
  const std::string dir = "docs/roadmaps/wip/";
  p.Write(dir + "ROADMAP-a-old.md", Roadmap("2026-09-17", false, "", {"⬜"}));
  p.Write(dir + "ROADMAP-2026-09-01-by-name.md", Roadmap("", false, "", {"⬜"}));
  p.Write(dir + "ROADMAP-b-cutoff.md", Roadmap("2026-09-18", false, "", {"⬜"}));
  p.Write(dir + "ROADMAP-c-undated.md", Roadmap("", false, "", {"✅"}));
  p.Write(dir + "ROADMAP-d-fine.md", Roadmap("2026-10-01", true, "make threat\n", {"✅"}));
  p.Write(dir + "notes.txt", "## nothing\n```\n");
  // A Wave 0 in backlog or done is not required.
  p.Write("docs/roadmaps/backlog/ROADMAP-e.md", Roadmap("2026-10-01", false, "", {"⬜"}));
  p.Write("docs/roadmaps/done/ROADMAP-f.md", Roadmap("2026-10-01", false, "", {"✅"}));

  std::vector<std::string> want = {
      "V roadmap_wave0_required: roadmap \"ROADMAP-b-cutoff.md\" (wip) has no ## Wave 0 heading; "
      "wip roadmaps must have a Wave 0 threat-model section (ADR-2026-09-18 decision 8)",
      "V roadmap_wave0_required: roadmap \"ROADMAP-c-undated.md\" (wip) has no ## Wave 0 heading; "
      "wip roadmaps must have a Wave 0 threat-model section (ADR-2026-09-18 decision 8)",
      "W roadmap_wave0_required: roadmap_wave0_required: 2 roadmap(s) in wip/ exempt from Wave 0 "
      "requirement as dated before 2026-09-18 (ADR-2026-09-18 decision 8; cutoff declared in "
      "internal/validator/validator_req_roadmap_cutoff)",
  };
  EXPECT_EQ(Findings(), want);

  // "off" silences the findings and the notice; "warning" moves both to the
  // warnings.
  p.Write("vorlane.yaml", "rules:\n  roadmap_wave0_required: \"off\"\n");
  EXPECT_EQ(Findings(), std::vector<std::string>{});
  p.Write("vorlane.yaml", "rules:\n  roadmap_wave0_required: warning\n");
  std::vector<std::string> warned = {"W" + want[0].substr(1), "W" + want[1].substr(1), want[2]};
  EXPECT_EQ(Findings(), warned);
}

TEST_F(RoadmapRules, Wave0GateCoverage) {
  const std::string dir = "docs/roadmaps/wip/";
  p.Write(dir + "ROADMAP-1-pending.md", Roadmap("2026-10-01", true, "exit 1\n", {"⬜", "⬜"}));
  p.Write(dir + "ROADMAP-2-started.md", Roadmap("2026-10-01", true, "exit 1\n", {"⬜", "✅ Done"}));
  p.Write(dir + "ROADMAP-3-empty.md", Roadmap("2026-10-01", true, "# todo\n", {"❌ Cancelado"}));
  p.Write(dir + "ROADMAP-4-real.md", Roadmap("2026-10-01", true, "exit 1\ngo test ./...\n", {"✅"}));
  p.Write(dir + "ROADMAP-5-no-status.md",
          "---\ndate: 2026-10-01\n---\n## Wave 0 T\n\n## Wave 1 B\n### ML-1 x\nno status\n");
  std::vector<std::string> want = {
      "V roadmap_gate_coverage: roadmap \"ROADMAP-2-started.md\" (wip) Wave 0 gate is still the "
      "placeholder; replace the exit 1 command with a real gate (AC7, ADR-2026-09-18 decision 4)",
      "V roadmap_gate_coverage: roadmap \"ROADMAP-3-empty.md\" (wip) Wave 0 has no gate block; add "
      "'**Gates da wave:**' followed by a ```bash fence with a real gate command (AC7, "
      "ADR-2026-09-18 decision 4)",
      "V roadmap_gate_coverage: roadmap \"ROADMAP-5-no-status.md\" (wip) Wave 0 has no gate "
      "block; add '**Gates da wave:**' followed by a ```bash fence with a real gate command (AC7, "
      "ADR-2026-09-18 decision 4)",
  };
  EXPECT_EQ(Findings(), want);
}

TEST_F(RoadmapRules, UnterminatedFenceGivesThreeFindings) {
  // Unfinished fence in a wip roadmap: the grammar sees no Wave 0, the gate
  // is unreadable whatever the MLs say, and the fence itself is reported.
  p.Write("docs/roadmaps/wip/ROADMAP-x.md",
          Roadmap("2026-10-01", true, "make\n", {"⬜"}, "```bash\nleft open\n"));
  p.Write("docs/roadmaps/done/ROADMAP-d.md", "# Done\r\n~~~~\r\nx\r\n~~~\r\n");
  p.Write("docs/roadmaps/abandoned/ROADMAP-a.md", "```\n```\n");  // closed: nothing
  std::vector<std::string> want = {
      "V roadmap_wave0_required: roadmap \"ROADMAP-x.md\" (wip) has no ## Wave 0 heading; wip "
      "roadmaps must have a Wave 0 threat-model section (ADR-2026-09-18 decision 8)",
      "V roadmap_gate_coverage: roadmap \"ROADMAP-x.md\" (wip) Wave 0 gate block was not found: "
      "'**Gates da wave:**' is not followed by a ```bash fence before the next heading (AC7, "
      "ADR-2026-09-18 decision 4)",
      "V roadmap_unterminated_fence: ROADMAP-d.md: unterminated code fence starting at line 2",
      "V roadmap_unterminated_fence: ROADMAP-x.md: unterminated code fence starting at line 19",
  };
  EXPECT_EQ(Findings(), want);
  // The human form shows the same texts.
  RunResult text = p.Run({"validate"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("✗ ROADMAP-d.md: unterminated code fence starting at line 2\n"),
            std::string::npos)
      << text.out;
}

TEST_F(RoadmapRules, DuplicateLabelsOnlyInWipAndBlocked) {
  const std::string dup =
      "---\ndate: 2026-10-01\n---\n## Wave 0 T\n**Gates da wave:**\n```bash\nmake\n```\n"
      "## Wave 1 A\n### ML-1A x\n**Status:** ⬜\n## Wave 1 B\n### ML-1A y\n**Status:** ⬜\n";
  p.Write("docs/roadmaps/wip/ROADMAP-w.md", dup);
  p.Write("docs/roadmaps/blocked/ROADMAP-b.md", dup);
  p.Write("docs/roadmaps/backlog/ROADMAP-k.md", dup);
  std::vector<std::string> want = {
      "V roadmap_duplicate_label: roadmap \"ROADMAP-b.md\" (blocked): duplicate ML label "
      "\"ML-1A\" at lines [10 13]",
      "V roadmap_duplicate_label: roadmap \"ROADMAP-b.md\" (blocked): duplicate Wave label \"1\" "
      "at lines [9 12]",
      "V roadmap_duplicate_label: roadmap \"ROADMAP-w.md\" (wip): duplicate ML label \"ML-1A\" at "
      "lines [10 13]",
      "V roadmap_duplicate_label: roadmap \"ROADMAP-w.md\" (wip): duplicate Wave label \"1\" at "
      "lines [9 12]",
  };
  EXPECT_EQ(Findings(), want);
}

TEST_F(RoadmapRules, UnreadableEntriesBecomeFindingsOfEachRule) {
  // A folder named like a roadmap cannot be read as one; each rule that
  // wanted it reports it once and the run goes on.
  p.Write("docs/roadmaps/wip/ROADMAP-dir.md/inner.txt", "x");
  const std::string path = "docs/roadmaps/wip/ROADMAP-dir.md";
  std::vector<std::string> want = {
      "V roadmap_gate_coverage: roadmap_gate_coverage: could not inspect \"" + path +
          "\": not a regular file",
      "V roadmap_duplicate_label: roadmap_duplicate_label: could not inspect \"" + path +
          "\": not a regular file",
      "V roadmap_unterminated_fence: roadmap_unterminated_fence: could not inspect \"" + path +
          "\": not a regular file",
  };
  EXPECT_EQ(Findings(), want);

  // With the gate rule at "warning" its could-not-inspect finding follows it.
  p.Write("vorlane.yaml", "rules:\n  roadmap_gate_coverage: warning\n");
  std::vector<std::string> warned = {want[1], want[2], "W" + want[0].substr(1)};
  EXPECT_EQ(Findings(), warned);
}

TEST_F(RoadmapRules, MissingRoadmapDirAndByAgentLayout) {
  EXPECT_EQ(Findings(), std::vector<std::string>{});

  p.Write("vorlane.yaml",
          "roadmap_dir: plans/\nroadmap_namespacing: by_agent\nagents: [alice, bob]\n");
  p.Write("plans/alice/wip/ROADMAP-1.md", Roadmap("2026-10-01", false, "", {"⬜"}));
  p.Write("plans/bob/wip/ROADMAP-2.md", Roadmap("2026-01-01", false, "", {"⬜"}));
  p.Write("plans/bob/done/ROADMAP-3.md", "```\n");
  p.Write("plans/wip/ROADMAP-flat.md",
          Roadmap("2026-10-01", false, "", {"⬜"}));  // directly under roadmap_dir: no state folder
  std::vector<std::string> want = {
      "V roadmap_wave0_required: roadmap \"ROADMAP-1.md\" (wip) has no ## Wave 0 heading; wip "
      "roadmaps must have a Wave 0 threat-model section (ADR-2026-09-18 decision 8)",
      "V roadmap_unterminated_fence: ROADMAP-3.md: unterminated code fence starting at line 1",
      "W roadmap_wave0_required: roadmap_wave0_required: 1 roadmap(s) in wip/ exempt from Wave 0 "
      "requirement as dated before 2026-09-18 (ADR-2026-09-18 decision 8; cutoff declared in "
      "internal/validator/validator_req_roadmap_cutoff)",
  };
  EXPECT_EQ(Findings(), want);
}

TEST_F(RoadmapRules, ReqFieldLinksDoneReqsByFileNameWhateverTheFolder) {
  // The roadmap's `req` path names a folder that holds neither REQ; both
  // REQs of that file name count as linked, the third one does not.
  const std::string done = "---\nstatus: Done\n---\n# REQ\n";
  p.Write("docs/req/REQ-same.md", done);
  p.Write("docs/req/done/REQ-same.md", done);
  p.Write("docs/req/REQ-other.md", done);
  p.Write("docs/roadmaps/done/ROADMAP-r.md",
          "---\nstatus: Done\nreq: elsewhere\\old\\REQ-same.md\n---\n");
  std::vector<std::string> got = RuleFindings(p.Run({"validate", "--json"}),
                                              std::set<std::string>{"req_has_roadmap"});
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0],
            "V req_has_roadmap: req \"REQ-other.md\" has no linked Roadmap (marker must start the "
            "line with a real, non-placeholder value)");
  EXPECT_EQ(got.size(), 2u);  // and the cut-off notice, a warning
}

}  // namespace
}  // namespace vorlane::testing
