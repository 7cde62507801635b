/*
 * Tests the agent model lookup three ways. ResolveAgentModel is checked against a table of tier,
 * representation and target cases. Every catalog agent on every target's default agent surface
 * must come out of Render with exactly the model line the lookup predicts, or with none.
 * AgentTier, DefaultAgentSurface and LooksLikeSuspectModelValue are tested on their own.
 */
#include "integrations/models.h"

#include <gtest/gtest.h>

#include "integrations/render.h"

namespace vorlane::integrations {
namespace {

// With `none`, the cases show each target's built-in answer. With `configured`, kiro, amazonq and
// opencode still get no model and gemini keeps the bare tier. Claude turns the configured "4.6"
// into "claude-sonnet-4-6", uses "claude-opus-x" as given, and falls back to the tier name
// "custom" when its configured value is empty.
TEST(AgentModels, ResolveAgentModel) {
  const AgentModels none;
  const AgentModels configured = {{"sonnet", "4.6"}, {"opus", "claude-opus-x"}, {"custom", ""}};
  struct Case {
    std::string tier, representation, target;
    // A reference is enough because both `none` and `configured` outlive the loop over the cases.
    const AgentModels& models;
    std::optional<std::string> want;
  } cases[] = {
      {"opus", "agent-directory", "antigravity", none, "pro"},
      {"opus", "custom-agent-toml", "codex", none, "gpt-5.4"},
      {"opus", "agent-markdown", "cursor", none, "claude-opus-5[effort=high]"},
      {"sonnet", "agent-markdown", "cursor", none, "composer-2.5[fast=true]"},
      {"opus", "agent-markdown", "gemini", none, "opus"},
      {"opus", "custom-agent", "copilot", none, "opus"},
      {"opus", "agent-json", "kiro", configured, std::nullopt},
      {"sonnet", "cli-agent-json", "amazonq", configured, std::nullopt},
      {"opus", "opencode-agent", "opencode", configured, std::nullopt},
      {"haiku", "agent-directory", "antigravity", none, std::nullopt},
      {"haiku", "custom-agent-toml", "codex", none, std::nullopt},
      {"haiku", "agent-markdown", "cursor", none, std::nullopt},
      {"haiku", "subagent", "claude", none, "haiku"},
      {"sonnet", "subagent", "claude", configured, "claude-sonnet-4-6"},
      {"opus", "subagent", "claude", configured, "claude-opus-x"},
      {"custom", "subagent", "claude", configured, "custom"},
      {"sonnet", "subagent", "claude", none, "sonnet"},
      {"sonnet", "agent-markdown", "gemini", configured, "sonnet"},
  };
  // The tier, representation and target are streamed so a failing case can be told apart from the
  // others.
  for (const Case& c : cases)
    EXPECT_EQ(ResolveAgentModel(c.tier, c.representation, c.target, c.models), c.want)
        << c.tier << " " << c.representation << " " << c.target;
}

// The query agrees with what Render writes, on every default surface.
TEST(AgentModels, AgreesWithRender) {
  Result<Catalog> c = LoadCatalog();
  ASSERT_TRUE(c.ok());
  // Only the opus tier is configured, so opus agents on claude depend on it while other tiers keep
  // their defaults.
  const AgentModels models = {{"opus", "4.7"}};
  for (const Item& agent : c->Agents) {
    std::string_view asset = *ReadAsset(agent);
    for (const Target& t : c->Targets) {
      const Surface* s = DefaultAgentSurface(t);
      ASSERT_NE(s, nullptr) << t.ID;
      // The tier comes from the agent's own asset text, the same input Render receives.
      std::optional<std::string> model = ResolveAgentModel(
          AgentTier(asset), s->Capabilities.Agents.Representation, t.ID, models);
      RenderInput in{.Kind = kAgents,
                     .Capability = s->Capabilities.Agents,
                     .Asset = asset,
                     .TargetID = t.ID};
      std::string out = *Render(agent, in, models);
      // The TOML form writes `model = "x"` and every other form writes `model: x`, so the expected
      // line and the forbidden prefix both depend on this flag.
      const bool toml = s->Capabilities.Agents.Representation == "custom-agent-toml";
      if (model) {
        const std::string line = toml ? "\nmodel = \"" + *model + "\"\n" : "\nmodel: " + *model + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << agent.ID << " on " << t.ID;
      } else {
        // When no model resolves, the rendered file must contain no model line at all, not an
        // empty one.
        EXPECT_EQ(out.find(toml ? "\nmodel = " : "\nmodel: "), std::string::npos)
            << agent.ID << " on " << t.ID;
      }
    }
  }
}

TEST(AgentModels, TierDefaultSurfaceAndSuspectValues) {
  // Frontmatter without a model field yields "sonnet".
  EXPECT_EQ(AgentTier("---\nname: x\n---\nbody"), "sonnet");
  EXPECT_EQ(AgentTier("---\nmodel: opus\n---\n"), "opus");

  Result<Catalog> c = LoadCatalog();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(DefaultAgentSurface(*c->FindTarget("antigravity"))->ID, "current");
  EXPECT_EQ(DefaultAgentSurface(*c->FindTarget("kiro"))->ID, "ide");
  // A target made of only antigravity's second surface has no default agent surface, so the lookup
  // must return null rather than fall back to that surface.
  Target legacy_only{"t", "T", {c->FindTarget("antigravity")->Surfaces[1]}, {}};
  EXPECT_EQ(DefaultAgentSurface(legacy_only), nullptr);

  for (const char* ok : {"4.6", "5", "claude-sonnet-4-6"})
    EXPECT_FALSE(LooksLikeSuspectModelValue(ok)) << ok;
  // The values rejected here are a bare tier name, an empty string, a trailing newline, a trailing
  // U+2028 and "sonnet-4.6". The full name "claude-sonnet-4-6" and plain numbers pass.
  for (const char* suspect : {"opus", "", "4.6\n", "claude-x\u2028", "sonnet-4.6"})
    EXPECT_TRUE(LooksLikeSuspectModelValue(suspect)) << suspect;
}

}  // namespace
}  // namespace vorlane::integrations
