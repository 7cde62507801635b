/*
 * Tests REQ parsing, stub ids, both templates, namespace checks and the mapping from a path to an
 * agent. The template tests compare whole texts and also feed them back through the roadmap
 * document readers: wave, fence and gate parsing, duplicate labels and frontmatter values. A
 * template change must keep those readers satisfied as well as the expected strings.
 */
#include "generators/roadmap_new.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/text.h"
#include "generators/generators_testdir.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/gates.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/waves.h"

namespace vorlane::generators {
namespace {

// This input exercises the parser's rules together: CR LF endings, the last title line winning
// with its spacing kept, a trimmed ADR, checked and indented items, a doubled box, a dropped plain
// bullet and empty box, and a criteria section reopened after Motivation closed it.
TEST(RoadmapFromREQ, ParsesTitleADRAndCriteria) {
  REQForRoadmap r = parseREQForRoadmap(
      "---\nstatus: Open\n---\n\n# REQ: First\r\n# REQ — Login  social \n"
      "**ADR:**  ADR-2026-01-01-auth.md \n\n"
      "## Acceptance Criteria\n"
      "- [ ] users log in\n"
      "  - [x] `token` refreshed  \n"
      "- [ ]- [x] doubled box\n"
      "- plain bullet\n"
      "- [ ]\n"
      "## Motivation\n"
      "- [ ] not a criterion\n"
      "## Critérios de Aceite\n"
      "- [ ] again\n");
  EXPECT_EQ(r.title, "Login  social ");
  EXPECT_EQ(r.adr, "ADR-2026-01-01-auth.md");
  EXPECT_EQ(r.criteria,
            (std::vector<std::string>{"users log in", "token refreshed", "doubled box", "again"}));

  // A criteria section only ends at a raw "## " line; a long line ends
  // the reading.
  r = parseREQForRoadmap("  ## ACCEPTANCE CRITERIA  \n - [ ] a\n   ## b\n- [ ] c\n" +
                         std::string(64 * 1024, 'x') + "\n- [ ] lost\n");
  // "a" and "c" both survive because the indented "## b" does not close the section. The 64 KiB
  // line stops the reading, so "lost" never arrives.
  EXPECT_EQ(r.criteria, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(r.title, "");

  // Only one leading "REQ-" and one trailing ".md" go, and the prefix is case-sensitive, so "req-"
  // stays.
  EXPECT_EQ(titleFromREQName("REQ-2026-05-02-login.md"), "2026-05-02-login");
  EXPECT_EQ(titleFromREQName("req-x.md.md"), "req-x.md");
}

TEST(RoadmapFromREQ, StubIdsStayLetters) {
  struct Case {
    size_t index;
    const char* id;
  } cases[] = {{0, "ML-1A"},   {1, "ML-1B"},   {25, "ML-1Z"},   {26, "ML-1AA"},  {27, "ML-1AB"},
               {51, "ML-1AZ"}, {52, "ML-1BA"}, {701, "ML-1ZZ"}, {702, "ML-1AAA"}};
  // The cases sit on each side of a carry: Z to AA, AZ to BA, and ZZ to AAA.
  for (const Case& c : cases) EXPECT_EQ(mlStubID(c.index), c.id) << c.index;
}

TEST(RoadmapTemplates, BlankTemplate) {
  // Pins the block's byte length, so any edit to the threat-model text must update this number.
  EXPECT_EQ(threatModelBlock().size(), 1463u);
  // The backslashes in the REQ path must come out as "/" in both the frontmatter and the Context
  // line.
  const std::string t = BlankRoadmapText("Login", "2026-03-04", "docs\\req\\REQ-1.md", "alice");
  const std::string want =
      "---\nstatus: backlog\ndate: 2026-03-04\nreq: \"docs/req/REQ-1.md\"\nsquad: \"alice\"\n"
      "---\n\n# Roadmap: Login\n\n> Created: 2026-03-04 | Status: backlog\n\n"
      "## Context\n<!-- What problem does this roadmap solve? Link the REQ. -->\n"
      "REQ: docs/req/REQ-1.md\n\n## Acceptance Criteria\n"
      "<!-- Consolidated criteria for this roadmap. Detail per ML in the waves below. -->\n"
      "- [ ]\n- [ ]\n\n" +
      std::string(threatModelBlock()) +
      "## Wave 1 — <name> (parallel MLs)\n> Dependencies: none\n\n### ML-1A — Login\n"
      "**Status:** ⬜ Pendente\n**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n"
      "- [ ] build passes\n- [ ] tests green\n- [ ] validate passes\n";
  EXPECT_EQ(t, want);
  EXPECT_TRUE(roadmapdoc::HasWave0(t));
  // Wave 0's only gate is the placeholder that fails closed.
  roadmapdoc::Lines lines = roadmapdoc::SplitRoadmapLines(t);
  roadmapdoc::ParsedWaves waves = roadmapdoc::ParseWaves(lines, roadmapdoc::FenceMask(lines));
  ASSERT_EQ(waves.waves.size(), 2u);
  // Gates are read from Wave 0's line range alone; the Wave 1 stub has no gate block.
  auto gates = roadmapdoc::ParseGates(lines, waves.waves[0].Start, waves.waves[0].End);
  ASSERT_TRUE(gates.ok());
  EXPECT_EQ(*gates, (std::vector<std::string>{
                        "exit 1  # placeholder gate fails closed until ML-0A replaces it — see "
                        "docs/cli-parity.md"}));

  // Without a REQ: empty quotes and a "REQ: " line with its blank.
  const std::string unlinked = BlankRoadmapText("X", "2026-03-04", "", "");
  EXPECT_NE(unlinked.find("req: \"\"\nsquad: \"\"\n"), std::string::npos);
  EXPECT_NE(unlinked.find("\nREQ: \n\n"), std::string::npos);

  // Frontmatter values read back as the texts they are.
  const std::string odd = BlankRoadmapText("T", "2026-03-04", "d/a\"b: c.md", "team \\ #1");
  // A quote, colon, backslash or "#" would change the YAML meaning if unquoted, so this checks the
  // escaping round-trips.
  EXPECT_EQ(FrontmatterValueOf(odd, "req"), "d/a\"b: c.md");
  EXPECT_EQ(FrontmatterValueOf(odd, "squad"), "team \\ #1");
}

TEST(RoadmapTemplates, DerivedTemplate) {
  // The REQForRoadmap fields are title, criteria and ADR, in that order.
  REQForRoadmap req{"Login", {"users log in", "tokens expire"}, "ADR-1.md"};
  const std::string t = DerivedRoadmapText("Login", "2026-03-04", "docs/req/REQ-1.md", "", req);
  const std::string want =
      "---\nstatus: backlog\ndate: 2026-03-04\nreq: \"docs/req/REQ-1.md\"\nsquad: \"\"\n"
      "---\n\n# Roadmap: Login\n\n> Created: 2026-03-04 | Status: backlog\n\n"
      "## Context\n<!-- Derived from REQ: REQ-1.md -->\nREQ: docs/req/REQ-1.md\nADR: ADR-1.md\n\n"
      "## Acceptance Criteria\n"
      "<!-- Consolidated criteria for this roadmap. Detail per ML in the waves below. -->\n"
      "- [ ] users log in\n- [ ] tokens expire\n\n" +
      std::string(threatModelBlock()) +
      "## Wave 1 — Implementation (derived from REQ criteria)\n> Dependencies: none\n"
      "\n### ML-1A — users log in\n"
      "**Status:** ⬜ Pendente\n**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n"
      "- [ ] users log in\n- [ ] build passes\n- [ ] tests green\n"
      "\n### ML-1B — tokens expire\n"
      "**Status:** ⬜ Pendente\n**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n"
      "- [ ] tokens expire\n- [ ] build passes\n- [ ] tests green\n";
  EXPECT_EQ(t, want);

  // With no criteria the list falls back to two empty boxes, and Wave 1 ends at its Dependencies
  // line with no ML.
  const std::string bare = DerivedRoadmapText("X", "2026-03-04", "REQ-1.md", "", {});
  EXPECT_NE(bare.find("\nREQ: REQ-1.md\n\n## Acceptance Criteria\n<!--"), std::string::npos);
  EXPECT_NE(bare.find("-->\n- [ ]\n- [ ]\n\n## Status Legend"), std::string::npos);
  EXPECT_TRUE(bare.ends_with("(derived from REQ criteria)\n> Dependencies: none\n")) << bare;

  // 28 criteria: ML-1Z then ML-1AA and ML-1AB, each a valid ML heading.
  REQForRoadmap many;
  for (int i = 0; i < 28; ++i) many.criteria.push_back("c" + std::to_string(i));
  const std::string big = DerivedRoadmapText("X", "2026-03-04", "R.md", "", many);
  EXPECT_NE(big.find("\n### ML-1Z — c25\n"), std::string::npos);
  EXPECT_NE(big.find("\n### ML-1AA — c26\n"), std::string::npos);
  EXPECT_NE(big.find("\n### ML-1AB — c27\n"), std::string::npos);
  // All 28 generated ML ids must differ, which the letter-only ids still ensure past Z.
  EXPECT_TRUE(roadmapdoc::DuplicateWaveOrMLLabels(big).empty());
}

TEST(RoadmapAgents, NamespaceChecks) {
  // Single dots and non-ASCII letters pass; only ".." pairs, separators and control characters are
  // refused.
  for (const char* ok : {"", "alice", "team-1", "a.b", "ünï"})
    EXPECT_TRUE(checkAgentNamespace(ok).ok()) << ok;
  for (const char* bad : {"a/b", "/abs", "a\\b", "..", "x..y", "../up"}) {
    Status st = checkAgentNamespace(bad);
    ASSERT_FALSE(st.ok()) << bad;
    EXPECT_EQ(st.error().message,
              "invalid agent namespace " + std::string(text::Quote(bad)) +
                  ": it names one folder and may not hold \"/\", \"\\\" or \"..\"");
  }
}

class RoadmapAgentPaths : public DocumentDirTest {};

TEST_F(RoadmapAgentPaths, AgentFromPath) {
  Write("docs/req/alice/REQ-1.md", "x");
  Write("docs/req/REQ-2.md", "x");
  Write(outside() + "/ext/REQ-3.md", "x");
  // The linked folder points outside the project, so after resolution its REQ is no longer under
  // docs/req and maps to no agent.
  std::filesystem::create_directory_symlink(outside() + "/ext", "docs/req/linked");
  // The missing folder still maps to "missing" because an unresolvable path is compared as
  // written. A REQ directly under the root maps to its own file name, and agentOfREQFolder later
  // discards that.
  struct Case {
    const char* base;
    std::string path;
    const char* want;
  } cases[] = {
      {"docs/req", "docs/req/alice/REQ-1.md", "alice"},
      {"./docs/req/", project() + "/docs/req/alice/REQ-1.md", "alice"},
      {"docs/req", "docs/req/REQ-2.md", "REQ-2.md"},
      {"docs/req", "docs/req", ""},
      {"docs/req", "docs/other/REQ-1.md", ""},
      {"docs/req", "docs/req/linked/REQ-3.md", ""},
      {"docs/req", "docs/req/missing/REQ-9.md", "missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(agentFromPath(c.base, c.path), c.want) << c.path;
}

}  // namespace
}  // namespace vorlane::generators
