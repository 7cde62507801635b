/*
 * Tests vorlaneRulesBlock: the fixed text appears whole and in order, and the REQ command, agent
 * warning and conventions section change only as namespacing, agents and conventions require.
 * Lines splits the block, and ExpectLinesInOrder checks whole lines in sequence. Substring
 * searches cover lines whose wording is pinned only in part.
 */
#include "harness/rules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlane::harness {
namespace {

// getline drops each '\n', and a final newline adds no empty last line. Blank lines inside the
// text become empty strings, which is how the "" expectations match blank lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// `want` appear as whole lines of `text`, in this order.
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& want) {
  const std::vector<std::string> lines = Lines(text);
  // `at` only moves forward, so each wanted line must come after the previous match; a repeated ""
  // matches the next blank line after the previous hit. ASSERT_LT stops at the first missing line
  // and prints the whole text.
  size_t at = 0;
  for (const std::string& w : want) {
    while (at < lines.size() && lines[at] != w) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << w << "\n" << text;
    ++at;
  }
}

TEST(RulesBlock, FixedLinesInTheirPlaces) {
  // Flat namespacing, no agents and empty conventions give the plain block.
  const std::string b = vorlaneRulesBlock("", "flat", {});
  // The exact prefix and suffix pin the start marker to the first line and the end marker to the
  // last, with no newline after it.
  EXPECT_TRUE(b.starts_with("<!-- vorlane:rules:start -->\n## vorlane — Governance Rules\n\n"));
  EXPECT_TRUE(b.ends_with("\n<!-- vorlane:rules:end -->"));
  ExpectLinesInOrder(
      b,
      {"Chain: `ADR → REQ → ROADMAP` · States: `backlog / analyzing / wip / blocked / done / "
       "abandoned`",
       "", "### Agent Protocol",
       "   `vorlane req new \"title\"` → `vorlane roadmap move <name> wip` → `vorlane branch new "
       "<type>/<slug>`",
       "", "### Attention Signal (when you need user input during a task)",
       "Write `docs/roadmaps/.vorlane-attention.json`:", "```json",
       "{\"roadmap\":\"file.md\",\"ml\":\"ML-1A\",\"message\":\"what you need\",\"level\":"
       "\"action_required\",\"timestamp\":\"ISO8601Z\"}",
       "```", "", "### Architecture Directives (mandatory)", "", "### Key Commands"});
  // These fragments cover lines that are checked only in part: their item numbers, bullets and key
  // phrases.
  for (const char* part :
       {"\n1. **Before any implementation (mandatory):**", "\n   ❌ ", "\n   ✓ `vorlane validate` ",
        "`branch_has_wip_roadmap`", "(v2.7.0+)", "\n2. **Before starting:** ",
        "`vorlane context` · ", "`docs/agents-working-context.md`", "\n3. **After finishing:** ",
        "\n4. **Before PR:** ", "\n5. **ML lifecycle — mandatory:**\n   - ",
        "`**Status:** ⬜ Pendente` → `**Status:** 🔄 Em andamento`", "`**Status:** ✅ Concluído`",
        "\n6. **", "`adr_dirs`", "\n> **Windsurf users:** ",
        "`<roadmap_dir>/.vorlane-attention.json`", "\n- **3-layer separation:** ",
        "\n- **No in-memory data:** ", "\n- **Auth from day 1:** ",
        "\n- **Docker + .env from day 1:** ", "\n- **2-layer validation:** ",
        "\n- **API-first:** ", "\n- **Threat model waves:** ", "\n- **Test coverage:** ",
        "`/vorlane:architect`", "\n- `vorlane context` — ", "\n- `vorlane status` — ",
        "\n- `vorlane validate` — ", "\n- `vorlane roadmap move <name> <state>` — ",
        "\n- `vorlane serve` — "})
    EXPECT_NE(b.find(part), std::string::npos) << part;
  // Without conventions or by_agent namespacing, neither the conventions section nor any `--agent`
  // text may appear.
  EXPECT_EQ(b.find("Project Conventions"), std::string::npos);
  EXPECT_EQ(b.find("--agent"), std::string::npos);
}

TEST(RulesBlock, AgentsAndConventions) {
  const std::string warning =
      "   \u26A0\uFE0F `--agent` is required for this project (agents: alice, bob)";
  // The empty agent name is dropped, so the warning lists "alice, bob". Only the ends of the
  // conventions are trimmed: "\n  Keep…\t" becomes "Keep handlers thin.\n\n  Tests first.",
  // keeping the inner blank line and indentation.
  const std::string team = vorlaneRulesBlock("\n  Keep handlers thin.\n\n  Tests first.  \n\t",
                                             "by_agent", {"alice", "", "bob"});
  ExpectLinesInOrder(team,
                     {"   `vorlane req new --agent <agent> \"title\"` → `vorlane roadmap move "
                      "<name> wip` → `vorlane branch new <type>/<slug>`",
                      warning, "", "### Project Conventions"});
  EXPECT_NE(team.find("\n\n### Project Conventions\n> "), std::string::npos);
  EXPECT_NE(team.find("\n\nKeep handlers thin.\n\n  Tests first.\n\n### Key Commands\n"),
            std::string::npos)
      << team;

  // One agent, or another namespacing: the plain command and no warning;
  // conventions of white space alone: no section.
  for (const std::string& b : {vorlaneRulesBlock(" \n\t ", "by_agent", {"alice", ""}),
                               vorlaneRulesBlock("", "flat", {"alice", "bob"})}) {
    // Both blocks must equal the block built from empty inputs, byte for byte, so neither case
    // adds any text.
    EXPECT_EQ(b, vorlaneRulesBlock("", "", {}));
  }
}

}  // namespace
}  // namespace vorlane::harness
