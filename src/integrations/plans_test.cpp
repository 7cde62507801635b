/*
 * Tests planning against the shipped catalog. The fixture loads a fresh catalog copy for each
 * test, so tests may edit surfaces freely. The tests check plan order and counts, surface, scope
 * and item selection and their error messages, and skipping of unsupported surfaces. They also
 * cover digests from the replaceable legacy table, where the reference block goes, global group
 * paths and third-party skill destinations.
 */
#include "integrations/plans.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "identity/presets.h"
#include "integrations/thirdparty_destination.h"
#include "thirdparty/references.h"

namespace vorlane::integrations {
namespace {

using testutil::TempDir;

class PlansTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<Catalog> c = LoadCatalog();
    ASSERT_TRUE(c.ok());
    catalog_ = *c;
  }

  // Records a planning failure with its message and returns an empty list, so the test goes on to
  // its own checks.
  std::vector<PlannedArtifact> Plan(const PlanRequest& req) {
    Result<std::vector<PlannedArtifact>> plans = BuildPlans(catalog_, req);
    EXPECT_TRUE(plans.ok()) << plans.error().message;
    return plans.ok() ? *plans : std::vector<PlannedArtifact>{};
  }

  // Returns "(no error)" on success, so an equality check against the expected message fails with
  // a readable value.
  std::string PlanError(const PlanRequest& req) {
    Result<std::vector<PlannedArtifact>> plans = BuildPlans(catalog_, req);
    return plans.ok() ? "(no error)" : plans.error().message;
  }

  Catalog catalog_;
};

TEST_F(PlansTest, EveryAgentOnEveryDefaultSurface) {
  std::vector<PlannedArtifact> plans = Plan({.Kind = "agents", .Scope = "project"});
  // 120 plans for 10 targets and 12 agents, so target t and agent i sit at index t * 12 + i.
  ASSERT_EQ(plans.size(), 120u);
  for (size_t t = 0; t < catalog_.Targets.size(); ++t)
    for (size_t i = 0; i < catalog_.Agents.size(); ++i) {
      const PlannedArtifact& a = plans[t * 12 + i];
      EXPECT_EQ(a.Claim.Target, catalog_.Targets[t].ID);
      EXPECT_EQ(a.Claim.Item, catalog_.Agents[i].ID);
      EXPECT_EQ(a.Claim.Scope, "project");
      EXPECT_EQ(a.Claim.Kind, "agents");
      EXPECT_EQ(a.Claim.Origin, "");
      EXPECT_EQ(a.CatalogVersion, "1.1.0");
      EXPECT_FALSE(a.Destination.starts_with("~/")) << a.Destination;
      EXPECT_TRUE(a.LegacyHashes.empty());
    }
  // Windsurf is target 6 and backend is agent 1; on windsurf an agent is planned as a skill file
  // with fallback support.
  const PlannedArtifact& windsurf = plans[6 * 12 + 1];
  EXPECT_EQ(windsurf.Claim, (Claim{"windsurf", "ide", "project", "agents", "backend", ""}));
  EXPECT_EQ(windsurf.Destination, ".windsurf/skills/vorlane-agent-backend/SKILL.md");
  EXPECT_EQ(windsurf.SupportLevel, "fallback");
  // Antigravity (target 3) and kiro (target 9) do not default to their first surface.
  EXPECT_EQ(plans[3 * 12].Claim.Surface, "current");  // antigravity's default
  EXPECT_EQ(plans[9 * 12].Claim.Surface, "ide");      // kiro's default
  EXPECT_EQ(plans[0].Destination, ".claude/agents/vorlane-architect.md");
  // Without an identity, claude's first agent is planned with exactly its asset bytes.
  EXPECT_EQ(plans[0].Content, std::string(*ReadAsset(catalog_.Agents[0])));
}

TEST_F(PlansTest, SurfacesScopesAndSelections) {
  // The explicit legacy-cli surface is used although it is legacy, and "qa" asked for twice yields
  // two plans.
  std::vector<PlannedArtifact> legacy = Plan({.Kind = "agents",
                                              .Targets = {"antigravity"},
                                              .Items = {"qa", "qa"},
                                              .Scope = "project",
                                              .Surfaces = {{"antigravity", "legacy-cli"}}});
  ASSERT_EQ(legacy.size(), 2u);  // a requested duplicate is planned twice
  EXPECT_EQ(legacy[0].Destination, ".agents/agents/vorlane-qa/agent.json");
  EXPECT_EQ(legacy[0].SupportLevel, "legacy");
  EXPECT_TRUE(legacy[0].Content.starts_with("{\n  \"description\": "));

  // All surfaces of kiro then antigravity, in the requested order. Kiro's two surfaces share one
  // destination, while antigravity's two differ.
  std::vector<PlannedArtifact> all = Plan({.Kind = "skills",
                                           .Targets = {"kiro", "antigravity"},
                                           .Items = {"plan"},
                                           .Scope = "global",
                                           .AllSurfaces = true});
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].Claim.Surface, "ide");
  EXPECT_EQ(all[1].Claim.Surface, "cli");
  EXPECT_EQ(all[0].Destination, "~/.kiro/skills/vorlane-plan/SKILL.md");
  EXPECT_EQ(all[1].Destination, all[0].Destination);
  EXPECT_EQ(all[2].Destination, "~/.gemini/config/skills/vorlane-plan/SKILL.md");
  EXPECT_EQ(all[3].Destination, "~/.gemini/antigravity-cli/skills/vorlane-plan/SKILL.md");

  std::vector<PlannedArtifact> rules =
      Plan({.Kind = "skills", .Targets = {"amazonq"}, .Scope = "project"});
  // 17 plans, one per catalog skill, all as fallback rule files for amazonq.
  ASSERT_EQ(rules.size(), 17u);
  EXPECT_EQ(rules[0].Destination, ".amazonq/rules/vorlane-governance.md");
  EXPECT_EQ(rules[0].SupportLevel, "fallback");

  // The valid claude target does not help: the first unknown target fails the whole request.
  EXPECT_EQ(PlanError({.Kind = "agents", .Targets = {"claude", "vim"}, .Scope = "project"}),
            "unknown target \"vim\"");
  EXPECT_EQ(PlanError({.Kind = "agents", .Items = {"governance"}, .Scope = "project"}),
            "unknown agents item \"governance\"");
  EXPECT_EQ(PlanError({.Kind = "agents",
                       .Targets = {"kiro"},
                       .Scope = "project",
                       .Surfaces = {{"kiro", "web"}}}),
            "unknown surface \"web\" for target kiro");
  // Claude's only surface has no "team" path, so planning fails on scope.
  EXPECT_EQ(PlanError({.Kind = "agents", .Targets = {"claude"}, .Scope = "team"}),
            "target claude surface cli does not support team scope");
}

TEST_F(PlansTest, UnsupportedSurfacesAreSkippedAndLegacySurfacesAreNeverDefaults) {
  // Edits the fixture's copy so claude's cli surface no longer supports skills.
  Surface& claude = catalog_.Targets[0].Surfaces[0];
  claude.Capabilities.Skills = {"unsupported", "", ""};
  claude.Paths.Skills.clear();
  // Named explicitly, the unsupported surface is skipped and the plan list is empty without error.
  EXPECT_TRUE(Plan({.Kind = "skills",
                    .Targets = {"claude"},
                    .Scope = "project",
                    .Surfaces = {{"claude", "cli"}}})
                  .empty());
  // Left to the default, no surface qualifies, so planning fails.
  EXPECT_EQ(PlanError({.Kind = "skills", .Targets = {"claude"}, .Scope = "project"}),
            "target claude has no supported skills surface");
}

TEST_F(PlansTest, LegacyDigestsComeFromTheReplaceableTable) {
  // The explicit length 34 is needed because the key holds NUL bytes, which would cut a C string
  // short at the first one.
  const LegacyHashTable table = {
      {std::string("codex\0cli\0project\0agents\0architect", 34), {"a", "b", "c"}}};
  legacyHashTable = &table;
  std::vector<PlannedArtifact> project =
      Plan({.Kind = "agents", .Targets = {"codex"}, .Items = {"architect"}, .Scope = "project"});
  std::vector<PlannedArtifact> global =
      Plan({.Kind = "agents", .Targets = {"codex"}, .Items = {"architect"}, .Scope = "global"});
  // The global is reset before any ASSERT can return early, so later tests never see this table.
  legacyHashTable = nullptr;
  ASSERT_EQ(project.size(), 1u);
  EXPECT_EQ(project[0].LegacyHashes, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(global.size(), 1u);
  // The global scope gives a different key, which has no digests.
  EXPECT_TRUE(global[0].LegacyHashes.empty());
}

TEST_F(PlansTest, ReferenceBlockGoesIntoMarkdownAgentsOnly) {
  // Each of the four targets gets a reference to "lint" attached to the security agent.
  TempDir root;
  for (const char* target : {"claude", "kiro", "codex", "opencode"})
    ASSERT_TRUE(thirdparty::UpsertThirdPartyReference(root.dir, target, "security", "lint", "d.md",
                                                      "https://x.example/l")
                    .ok());
  PlanRequest req{.Kind = "agents",
                  .Targets = {"claude", "kiro", "codex", "opencode"},
                  .Items = {"security", "qa"},
                  .Scope = "project",
                  .Surfaces = {{"kiro", "cli"}},
                  .Identity = *identity::Preset("starwars"),
                  .ProjectRoot = root.dir};
  std::vector<PlannedArtifact> plans = Plan(req);
  // 8 = 4 targets × 2 items; target t and item i sit at index t * 2 + i.
  ASSERT_EQ(plans.size(), 8u);
  auto has_block = [](const PlannedArtifact& a) {
    return a.Content.find(thirdparty::kReferencesStartMarker) != std::string::npos;
  };
  EXPECT_TRUE(has_block(plans[0]));   // claude security
  EXPECT_TRUE(plans[0].Content.ends_with("\n\n<!-- vorlane:thirdparty-skills:start -->\n- Third-party skill \"lint\": d.md (source: https://x.example/l)\n<!-- vorlane:thirdparty-skills:end -->\n"));
  // The identity preset still renames the agent in its frontmatter alongside the appended block.
  EXPECT_NE(plans[0].Content.find("name: vader-vl\n"), std::string::npos);
  EXPECT_FALSE(has_block(plans[1]));  // claude qa: nothing attached
  EXPECT_FALSE(has_block(plans[2]));  // kiro cli: JSON
  EXPECT_FALSE(has_block(plans[4]));  // codex: TOML
  EXPECT_TRUE(has_block(plans[6]));   // opencode: Markdown

  req.ProjectRoot.clear();
  // With no project root the registry is not read and no block is added.
  EXPECT_FALSE(has_block(Plan(req)[0]));

  // A registry declaring schema 2 makes planning fail with the registry's own error.
  root.Write(".vorlane/thirdparty-references.json", R"({"schema_version": 2})");
  req.ProjectRoot = root.dir;
  EXPECT_EQ(PlanError(req), "unsupported thirdparty reference registry schema 2");
}

TEST_F(PlansTest, GroupPathsAndThirdPartyDestinations) {
  EXPECT_EQ(*GlobalGroupPath(catalog_, "claude", "agents"), "~/.claude/agents");
  EXPECT_EQ(*GlobalGroupPath(catalog_, "claude", "skills"), "~/.claude/skills");
  // Windsurf plans agents as skills, so its agent group directory is its skills directory.
  EXPECT_EQ(*GlobalGroupPath(catalog_, "windsurf", "agents"), "~/.codeium/windsurf/skills");
  EXPECT_EQ(*GlobalGroupPath(catalog_, "antigravity", "agents"), "~/.gemini/config/agents");
  EXPECT_EQ(GlobalGroupPath(catalog_, "vim", "agents").error().message, "unknown target \"vim\"");

  EXPECT_EQ(truncateBeforeIDSegment("a/b/x-{{id}}/c.md"), "a/b");
  EXPECT_EQ(truncateBeforeIDSegment("{{id}}.md"), "");
  EXPECT_EQ(truncateBeforeIDSegment("a/b.md"), "a/b.md");

  struct Case {
    std::string target, project, global;
  } cases[] = {
      {"claude", ".claude/skills", "~/.claude/skills"},
      {"codex", ".agents/skills", "~/.agents/skills"},
      {"gemini", ".gemini/skills", "~/.gemini/skills"},
      {"antigravity", ".agents/skills", "~/.gemini/config/skills"},
      {"cursor", ".cursor/skills", "~/.cursor/skills"},
      {"copilot", ".github/skills", "~/.copilot/skills"},
      {"windsurf", ".windsurf/skills", "~/.codeium/windsurf/skills"},
      {"amazonq", ".amazonq/rules", "~/.aws/amazonq/rules"},
      {"opencode", ".opencode/skills", "~/.config/opencode/skills"},
      {"kiro", ".kiro/skills", "~/.kiro/skills"},
  };
  // A third-party skill goes under "thirdparty/<name>.md" below the target's project or global
  // skills directory, always on the target's first surface.
  for (const Case& c : cases) {
    Result<ThirdPartySkillDestination> p =
        ResolveThirdPartySkillDestination(catalog_, c.target, "project", "lint");
    Result<ThirdPartySkillDestination> g =
        ResolveThirdPartySkillDestination(catalog_, c.target, "global", "lint");
    ASSERT_TRUE(p.ok() && g.ok()) << c.target;
    EXPECT_EQ(p->Destination, c.project + "/thirdparty/lint.md");
    EXPECT_EQ(g->Destination, c.global + "/thirdparty/lint.md");
    EXPECT_EQ(p->Surface, catalog_.FindTarget(c.target)->Surfaces[0].ID);
  }
  // Target ids are matched case-sensitively.
  EXPECT_EQ(ResolveThirdPartySkillDestination(catalog_, "Claude", "project", "x").error().message,
            "unknown target \"Claude\"");
  EXPECT_EQ(ResolveThirdPartySkillDestination(catalog_, "claude", "team", "x").error().message,
            "target claude surface cli has no team skills path");
}

}  // namespace
}  // namespace vorlane::integrations
