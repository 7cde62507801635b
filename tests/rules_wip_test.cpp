// The work-in-progress rules end to end: acceptance blocks of roadmaps in
// work, the WIP limit (flat, per squad, per agent, and with pattern
// characters in roadmap_dir), and stale work in validate and status. The
// day counts of stale_wip against a fixed clock are unit-tested beside the
// rule.
#include <gtest/gtest.h>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

// Each case runs validate once in a fresh project with docs/adr present. It checks the chosen
// rules' findings, and also that stderr holds no "Error" text, even in cases whose wanted list has
// violations.
void runCases(const std::vector<RuleCase>& cases, const std::set<std::string>& rules) {
  for (const RuleCase& c : cases) {
    TempProject p;
    p.Write("docs/adr/.keep", "");
    WriteProject(p, c.files, c.yaml);
    // One run serves both checks, so the findings and stderr come from the same validation.
    RunResult r = p.Run({"validate", "--json"});
    EXPECT_EQ(RuleFindings(r, rules), c.want) << c.name;
    // Stderr is appended to the failure output to show what was printed.
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << c.name << r.err;
  }
}

// Only entries in wip are checked, whatever their extension; the backlog roadmap is never
// reported.
TEST(WipRules, AcceptanceBlocks) {
  runCases(
      {{"a marker with a value anywhere, never one left empty",
        {{"docs/roadmaps/wip/ROADMAP-a.md", "## Acceptance Criteria\n- works\n"},
         {"docs/roadmaps/wip/ROADMAP-b.md", "# nothing\n"},
         {"docs/roadmaps/wip/ROADMAP-c.md",
          "## Acceptance Criteria\n- x\n\n## Acceptance Criteria \r\n"},
         {"docs/roadmaps/wip/ROADMAP-d.md", "### Acceptance Criteria for launch\n"},
         {"docs/roadmaps/wip/ROADMAP-e.md", "## Critérios de Aceite\n- ok\n"},
         {"docs/roadmaps/wip/todo.txt", "plain\n"},
         {"docs/roadmaps/backlog/ROADMAP-f.md", "# not in work\n"}},
        "",
        {"V wip_acceptance: roadmap \"ROADMAP-b.md\" is in wip but has no acceptance criteria "
         "block",
         "V wip_acceptance: roadmap \"ROADMAP-c.md\" is in wip but has no acceptance criteria "
         "block",
         "V wip_acceptance: roadmap \"todo.txt\" is in wip but has no acceptance criteria block"}},
       {"configured markers",
        {{"docs/roadmaps/wip/ROADMAP-a.md", "## Acceptance Criteria\n- works\n"},
         {"docs/roadmaps/wip/ROADMAP-b.md", "Done when: tests pass\n"}},
        "acceptance_markers:\n  - \"Done when:\"\n",
        {"V wip_acceptance: roadmap \"ROADMAP-a.md\" is in wip but has no acceptance criteria "
         "block"}}},
      {"wip_acceptance"});
}

TEST(WipRules, Limit) {
  const Files two = {{"docs/roadmaps/wip/ROADMAP-a.md", "a\n"},
                     {"docs/roadmaps/wip/ROADMAP-b.md", "b\n"}};
  // The default limit is 1, so any two flat wip entries give this warning.
  const std::string overFlat = "W wip_limit: 2 roadmaps in wip/ (limit: 1) — consider focusing";
  // In the mixed-names case, ROADMAP-a.md, .draft.md and folder.md make 3, while notes.txt and
  // UPPER.MD are not counted. Per squad, quotes stay in the value: the two "payments" roadmaps
  // form one group of 2, ROADMAP-a and ROADMAP-b form "(no squad)" with 2, and the quoted empty
  // squad is a group of 1. Per agent, bob counts only ROADMAP-c.md, since the .MD file is not
  // counted, alice has 2 and carol, though not in agents, has 3.
  runCases(
      {{"one roadmap is within the default limit",
        {{"docs/roadmaps/wip/ROADMAP-a.md", "a\n"}},
        "",
        {}},
       {"two are over it", two, "", {overFlat}},
       {"the warning stays when the rule is off", two, "rules:\n  wip_limit: off\n", {overFlat}},
       {"a raised limit", two, "wip_limit: 2\n", {}},
       {"hidden names and folders named *.md count, other names do not",
        {{"docs/roadmaps/wip/ROADMAP-a.md", "a\n"},
         {"docs/roadmaps/wip/.draft.md", "b\n"},
         {"docs/roadmaps/wip/folder.md/x", "c\n"},
         {"docs/roadmaps/wip/notes.txt", "d\n"},
         {"docs/roadmaps/wip/UPPER.MD", "e\n"}},
        "",
        {"W wip_limit: 3 roadmaps in wip/ (limit: 1) — consider focusing"}},
       {"pattern characters in roadmap_dir are taken literally",
        {{"docs/[r/wip/ROADMAP-a.md", "a\n"},
         {"docs/[r/wip/ROADMAP-b.md", "b\n"},
         {"docs/r1/wip/ROADMAP-c.md", "c\n"}},
        "roadmap_dir: \"docs/[r\"\n",
        {overFlat}},
       {"a bracket pattern does not match other folders",
        {{"docs/r[1]/wip/ROADMAP-a.md", "a\n"},
         {"docs/r1/wip/ROADMAP-b.md", "b\n"},
         {"docs/r1/wip/ROADMAP-c.md", "c\n"}},
        "roadmap_dir: \"docs/r[1]\"\n",
        {}},
       {"per squad, quotes kept, no squad grouped",
        {{"docs/roadmaps/wip/ROADMAP-a.md", "# a\n"},
         {"docs/roadmaps/wip/ROADMAP-b.md", "---\nstatus: WIP\n---\n"},
         {"docs/roadmaps/wip/ROADMAP-c.md", "---\nsquad: \"payments\"\n---\n"},
         {"docs/roadmaps/wip/ROADMAP-d.md", "---\nsquad: \"payments\"\n---\n"},
         {"docs/roadmaps/wip/ROADMAP-e.md", "---\nsquad: \"\"\n---\n"}},
        "wip_by_squad: true\n",
        {"W wip_limit: squad \"\\\"payments\\\"\" has 2 roadmaps in wip/ (limit: 1)",
         "W wip_limit: squad \"(no squad)\" has 2 roadmaps in wip/ (limit: 1)"}},
       {"per agent, squads not looked at, only exact .md files",
        {{"docs/roadmaps/alice/wip/ROADMAP-a.md", "---\nsquad: x\n---\n"},
         {"docs/roadmaps/alice/wip/ROADMAP-b.md", "---\nsquad: y\n---\n"},
         {"docs/roadmaps/bob/wip/ROADMAP-c.md", "c\n"},
         {"docs/roadmaps/bob/wip/ROADMAP-d.MD", "d\n"},
         {"docs/roadmaps/carol/wip/ROADMAP-e.md", "e\n"},
         {"docs/roadmaps/carol/wip/ROADMAP-f.md", "f\n"},
         {"docs/roadmaps/carol/wip/ROADMAP-g.md", "g\n"}},
        "roadmap_namespacing: by_agent\nagents: [bob, alice]\nwip_by_squad: true\n",
        {"W wip_limit: 2 roadmaps in wip/ for agent \"alice\" (limit: 1) — consider focusing",
         "W wip_limit: 3 roadmaps in wip/ for agent \"carol\" (limit: 1) — consider focusing"}}},
      {"wip_limit"});
}

TEST(WipRules, StaleWorkInValidateAndStatus) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/roadmaps/wip/ROADMAP-old.md", "## Acceptance Criteria\n- x\nREQ: docs/r.md\n");
  // One log line moving ROADMAP-old.md into wip in 2020, then a line that does not parse.
  p.Write("docs/roadmaps/.vorlane-log",
          "2020-01-01 09:30  ROADMAP-old.md                                      backlog → wip  "
          "+0000  (dev@example.com)\n"
          "broken line\n");
  // A malformed log line is reported as a stale_wip warning quoting the line.
  const std::string invalid =
      "stale_wip: invalid support line in \"docs/roadmaps/.vorlane-log\": \"broken line\"";

  RunResult r = p.Run({"validate", "--json"});
  std::vector<std::string> got = RuleFindings(r, {"stale_wip"});
  // The invalid-line warning comes first, then the stale roadmap.
  ASSERT_EQ(got.size(), 2u) << r.out;
  EXPECT_EQ(got[0], "W stale_wip: " + invalid);
  const std::string prefix = "W stale_wip: roadmap/wip/ROADMAP-old.md has been in WIP for ";
  // The day count grows with the current date, so only the fixed start and end of the message are
  // compared.
  EXPECT_EQ(got[1].substr(0, prefix.size()), prefix);
  // 32 is the length of " days (last modified 2020-01-01)".
  EXPECT_EQ(got[1].substr(got[1].size() - 32), " days (last modified 2020-01-01)");

  // Stale work does not change the exit status of status.
  RunResult status = p.Run({"status"});
  EXPECT_EQ(status.status, 0);
  // The Stale WIP section shows both findings, the invalid line first, with the count 2.
  const std::string section =
      "\n⚠  Stale WIP (2)\n   " + invalid + "\n   roadmap/wip/ROADMAP-old.md has been in WIP for ";
  EXPECT_NE(status.out.find(section), std::string::npos) << status.out;

  // Off: nothing in validate.
  p.Write("vorlane.yaml", "rules:\n  stale_wip: off\n");
  // Only validate is checked with the rule off; status is not run again.
  EXPECT_EQ(RuleFindings(p, {"stale_wip"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorlane::testing
