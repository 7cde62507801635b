/*
 * Checks Render's output surface by surface against the real catalog and its assets. The fixture
 * loads the catalog before each test. Its helpers pick a target's surface, build an agents
 * RenderInput and return the rendered text, so each test only states the expected bytes. The cases
 * cover skills passing through, each agent representation, the model mapping for Codex, Cursor and
 * Claude, identity shaping, YAML quoting of awkward names and JSON escaping.
 */
#include "integrations/render.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "identity/presets.h"
#include "integrations/frontmatter.h"

namespace vorlane::integrations {
namespace {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<Catalog> c = LoadCatalog();
    // Every test depends on the catalog, so a load failure stops the test before any lookup.
    ASSERT_TRUE(c.ok());
    catalog_ = *c;
  }

  // Renders catalog agent `id` on the default agents surface of `target`
  // (or the surface named by `surface`).
  std::string Agent(const std::string& id, const std::string& target,
                    const identity::IdentityConfig& who = {}, const AgentModels& models = {},
                    const std::string& surface = "") {
    // The lookups are dereferenced unchecked, so id must name a catalog agent with a readable
    // asset.
    const Item& item = *catalog_.FindItem(kAgents, id);
    return RenderWith(item, *ReadAsset(item), target, who, models, surface);
  }

  std::string RenderWith(const Item& item, std::string_view asset, const std::string& target,
                         const identity::IdentityConfig& who = {}, const AgentModels& models = {},
                         const std::string& surface = "") {
    const Target& t = *catalog_.FindTarget(target);
    // The first surface is the default; a surface whose ID equals the argument overrides it, so an
    // empty or unknown name keeps the first one.
    const Surface* s = &t.Surfaces[0];
    for (const Surface& candidate : t.Surfaces)
      if (candidate.ID == surface) s = &candidate;
    RenderInput in{.Kind = kAgents,
                   .Capability = s->Capabilities.Agents,
                   .Asset = asset,
                   .Identity = who,
                   .TargetID = target};
    Result<std::string> out = Render(item, in, models);
    // A failed render is reported with its message and yields an empty string, so the caller's
    // comparison fails too instead of reading an error value.
    EXPECT_TRUE(out.ok()) << out.error().message;
    return out.ok() ? *out : "";
  }

  std::string Body(const std::string& id) {
    // The asset's body as markdownParts splits it, the text the expected outputs are built around.
    return markdownParts(*ReadAsset(*catalog_.FindItem(kAgents, id))).Body;
  }

  static identity::IdentityConfig GreekWithAna() {
    // The greek preset with the nickname set, which gives greetings such as You are Zeus. Address
    // the user as Ana.
    identity::IdentityConfig who = *identity::Preset("greek");
    who.UserNickname = "Ana";
    return who;
  }

  Catalog catalog_;
};

TEST_F(RenderTest, SkillsAreTheirTextOnEverySurface) {
  const Item& item = *catalog_.FindItem(kSkills, "plan");
  // Whitespace padding on both sides must be stripped by the render, so the output equals the
  // unpadded asset.
  const std::string asset = "\n\n  " + std::string(*ReadAsset(item)) + "\n\n\n";
  for (const Target& t : catalog_.Targets)
    for (const Surface& s : t.Surfaces) {
      RenderInput in{.Kind = kSkills,
                     .Capability = s.Capabilities.Skills,
                     .Asset = asset,
                     .Identity = GreekWithAna(),
                     .TargetID = t.ID};
      // An identity and a configured model are supplied so that their absence from the output is
      // checked too.
      Result<std::string> out = Render(item, in, {{"sonnet", "4.6"}});
      ASSERT_TRUE(out.ok());
      EXPECT_EQ(*out, *ReadAsset(item)) << t.ID << "/" << s.ID;
    }
}

TEST_F(RenderTest, AntigravityAgentDirectory) {
  // The ten base tools every directory agent gets; the architect's expected file adds the four
  // coordination tools after them.
  const std::string tools =
      "tools:\n  - view_file\n  - list_dir\n  - grep_search\n  - search_web\n"
      "  - read_url_content\n  - write_to_file\n  - replace_file_content\n  - run_command\n"
      "  - command_status\n  - generate_image\n";
  // The architect's tier maps to pro and the backend's to flash, and the body is followed by the
  // single newline WithBody adds.
  EXPECT_EQ(Agent("architect", "antigravity"),
            "---\nname: vorlane-architect\ndescription: Principal software architect for system "
            "design, ADRs and governed multi-agent coordination.\nmodel: pro\n" +
                tools +
                "  - send_message\n  - define_subagent\n  - invoke_subagent\n  - schedule\n---\n" +
                Body("architect") + "\n");
  EXPECT_EQ(Agent("backend", "antigravity"),
            "---\nname: vorlane-backend\ndescription: Senior backend specialist for APIs, domain "
            "logic, integrations and data access.\nmodel: flash\n" +
                tools + "---\n" + Body("backend") + "\n");
}

TEST_F(RenderTest, CodexToml) {
  const std::string out = Agent("backend", "codex");
  EXPECT_EQ(out,
            "name = \"vorlane_backend\"\n"
            "description = \"Senior backend specialist for APIs, domain logic, integrations and "
            "data access.\"\n"
            "model = \"gpt-5.4-mini\"\n"
            "developer_instructions = " +
                text::Quote(Body("backend")) + "\n");
  // Splitting on line feeds gives five parts only if the body's own line feeds are escaped inside
  // the quoted value.
  EXPECT_EQ(text::Split(out, "\n").size(), 5u) << "the body is one quoted line";
  EXPECT_NE(out.find("\\n\\n## Mode lock\\n\\n"), std::string::npos);

  // A tier the table does not know: no model line.
  const Item& item = *catalog_.FindItem(kAgents, "qa");
  // A haiku tier has no Codex mapping, so there is no model line; the asset lacks a description,
  // and its quotes and bell character come out escaped.
  EXPECT_EQ(RenderWith(item, "---\nname: vorlane-qa\nmodel: haiku\n---\nDo \"it\"\a.", "codex"),
            "name = \"vorlane_qa\"\ndescription = \"vorlane specialist\"\n"
            "developer_instructions = \"Do \\\"it\\\"\\a.\"\n");
}

TEST_F(RenderTest, CursorMapsOrDropsTheModel) {
  EXPECT_NE(Agent("architect", "cursor").find("\nmodel: claude-opus-5[effort=high]\n"),
            std::string::npos);
  EXPECT_NE(Agent("dba", "cursor").find("\nmodel: composer-2.5[fast=true]\n"), std::string::npos);
  const Item& item = *catalog_.FindItem(kAgents, "qa");
  // Haiku has no Cursor mapping, so the model line goes while the other front matter lines and the
  // body stay as they are.
  EXPECT_EQ(RenderWith(item, "---\nname: q\nmodel: haiku\nmemory: project\n---\n\nBody\n", "cursor"),
            "---\nname: q\nmemory: project\n---\n\nBody\n");
}

TEST_F(RenderTest, ClaudeUsesTheConfiguredModels) {
  const std::string asset(*ReadAsset(*catalog_.FindItem(kAgents, "architect")));
  struct Case {
    AgentModels models;
    std::string model_line;
  } cases[] = {
      {{{"opus", "4.7"}}, "\nmodel: claude-opus-4-7\n"},
      {{{"opus", "claude-opus-4-7-custom"}}, "\nmodel: claude-opus-4-7-custom\n"},
      {{{"opus", ""}, {"sonnet", "4.6"}}, "\nmodel: opus\n"},
      {{}, "\nmodel: opus\n"},
  };
  for (const Case& c : cases) {
    const std::string out = Agent("architect", "claude", {}, c.models);
    EXPECT_EQ(out, text::ReplaceAll(asset, "\nmodel: opus\n", c.model_line));
  }
  // Other Markdown targets keep the asset's model whatever is configured.
  EXPECT_EQ(Agent("architect", "gemini", {}, {{"opus", "4.7"}}), asset);

  const Item& item = *catalog_.FindItem(kAgents, "architect");
  RenderInput in{.Kind = kAgents,
                 .Capability = catalog_.FindTarget("claude")->Surfaces[0].Capabilities.Agents,
                 .Asset = asset,
                 .TargetID = "claude"};
  // A line feed in the configured model must make Render fail with a control character error.
  Result<std::string> refused = Render(item, in, {{"opus", "4.7\nx"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("control character"), std::string::npos);
}

TEST_F(RenderTest, IdentityShapesEveryForm) {
  const std::string claude = Agent("architect", "claude", GreekWithAna());
  const std::string greeting = "You are Zeus. Address the user as Ana.";
  // The front matter up to its closing fence: name, description and model come from the identity
  // and tier, and the remaining lines are the asset's own.
  EXPECT_EQ(claude.substr(0, claude.find("\n---\n") + 5),
            "---\nname: zeus-vl\ndescription: Zeus — Principal software architect for system "
            "design, ADRs and governed multi-agent coordination.\nmodel: opus\nmemory: "
            "project\ntools: Agent, Read, Edit, Write, Bash, Grep, Glob, WebSearch, WebFetch, "
            "AskUserQuestion, EnterPlanMode, ExitPlanMode, TaskCreate, TaskGet, TaskList, "
            "TaskUpdate, TaskStop, TaskOutput\n---\n");
  // The greeting sits between the closing fence and the asset's first heading, separated from it
  // by a blank line.
  EXPECT_NE(claude.find("\n---\n\n" + greeting + "\n\n# Architect\n"), std::string::npos);
  EXPECT_TRUE(claude.ends_with("\n— Zeus, Principal Software Architect\n"));
  // The body text keeps the catalog role name; only the signature line is rewritten.
  EXPECT_NE(claude.find("MODE LOCK VIOLATED. Remaining as Architect."), std::string::npos);

  // The kiro cli surface uses a JSON representation, so the greeting and body appear as one
  // escaped prompt string.
  const std::string kiro = Agent("architect", "kiro", GreekWithAna(), {}, "cli");
  EXPECT_TRUE(kiro.starts_with(
      "{\n  \"description\": \"Zeus — Principal software architect for system design, ADRs and "
      "governed multi-agent coordination.\",\n  \"name\": \"zeus-vl\",\n  \"prompt\": \"" +
      greeting + "\\n\\n# Architect\\n\\n## Mode lock\\n\\n"))
      << kiro.substr(0, 300);
  EXPECT_TRUE(kiro.ends_with("\\n\\n— Architect, Principal Software Architect\"\n}\n"))
      << "the JSON form keeps the asset's signature";

  // Roles without an entry render under their catalog names.
  identity::IdentityConfig only_qa;
  // An identity with no entry for the item must leave the render identical to one without any
  // identity.
  only_qa.Agents["qa"] = {"Ártemis", "artemis"};
  EXPECT_EQ(Agent("architect", "claude", only_qa), Agent("architect", "claude"));

  // OpenCode: description and mode only, no name, no model.
  EXPECT_EQ(Agent("backend", "opencode", GreekWithAna()),
            "---\ndescription: Apolo — Senior backend specialist for APIs, domain logic, "
            "integrations and data access.\nmode: subagent\n---\nYou are Apolo. Address the user "
            "as Ana.\n\n" +
                Body("backend") + "\n");
}

// A display name holding ": " would end the YAML value early; the front
// matter quotes it, while the JSON form needs nothing special.
TEST_F(RenderTest, NamesThatYAMLCannotHoldPlainAreQuoted) {
  identity::IdentityConfig who;
  // The display name holds a colon-space and a hash, and the slug gets the -vl suffix in the name.
  who.Agents["architect"] = {"Dr: Zeus #1", "dr-zeus"};
  const std::string desc =
      "\"Dr: Zeus #1 — Principal software architect for system design, ADRs and governed "
      "multi-agent coordination.\"";
  EXPECT_NE(Agent("architect", "claude", who).find("\nname: dr-zeus-vl\ndescription: " + desc + "\n"),
            std::string::npos);
  EXPECT_TRUE(Agent("architect", "opencode", who).starts_with("---\ndescription: " + desc + "\n"));
  EXPECT_NE(Agent("architect", "antigravity", who).find("\ndescription: " + desc + "\n"),
            std::string::npos);
  // The signature line is plain body text, so it keeps the display name unquoted.
  EXPECT_TRUE(Agent("architect", "claude", who).ends_with("\n— Dr: Zeus #1, Principal Software Architect\n"));
}

TEST_F(RenderTest, JSONStringEscapes) {
  const Item& item = *catalog_.FindItem(kAgents, "qa");
  EXPECT_EQ(RenderWith(item, "---\nname: q\ndescription: <d> & \"e\" x\n---\n\na\b\f\t\x01\\\u2028\xff z\n",
                       "amazonq"),
            "{\n  \"description\": \"<d> & \\\"e\\\" x\",\n  \"name\": \"q\",\n"
            "  \"prompt\": \"a\\b\\f\\t\\u0001\\\\\\u2028\\ufffd z\"\n}\n");
}

}  // namespace
}  // namespace vorlane::integrations
