/*
 * Tests the integration catalog loader and validator. The embedded catalog must load with fixed
 * counts and working lookups. Each listed edit of the embedded JSON must be refused with one exact
 * message, and a few edits the rules permit must be accepted. The refusal and acceptance tests
 * parse the embedded asset once, copy it for each case, change the copy and pass its dump to
 * ParseCatalog, so no case sees another case's change.
 */
#include "integrations/catalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "base/embed.h"

namespace vorlane::integrations {
namespace {

using OJ = nlohmann::ordered_json;

TEST(IntegrationsCatalog, EmbeddedCatalogLoads) {
  // LoadCatalog reads the embedded catalog; asserting success first keeps the dereferences below
  // valid and prints the loader's message if it fails.
  Result<Catalog> c = LoadCatalog();
  ASSERT_TRUE(c.ok()) << c.error().message;
  EXPECT_EQ(c->Version, "1.1.0");
  EXPECT_EQ(c->Agents.size(), 12u);
  EXPECT_EQ(c->Skills.size(), 17u);
  EXPECT_EQ(c->Targets.size(), 10u);
  // The totals are summed over all targets, so moving a surface, path or artifact between targets
  // keeps these counts, while adding or removing one changes them.
  size_t surfaces = 0, paths = 0, aux = 0;
  std::set<std::string> representations;
  for (const Target& t : c->Targets) {
    aux += t.AuxiliaryArtifacts.size();
    for (const Surface& s : t.Surfaces) {
      ++surfaces;
      paths += s.Paths.Agents.size() + s.Paths.Skills.size();
      // Every surface must list both scopes, in this order.
      EXPECT_EQ(s.Scopes, (std::vector<std::string>{"global", "project"})) << t.ID << "/" << s.ID;
    }
  }
  EXPECT_EQ(surfaces, 12u);
  // Counts install-path entries of both kinds over the 12 surfaces, not distinct destinations.
  EXPECT_EQ(paths, 48u);
  EXPECT_EQ(aux, 14u);

  // An unknown kind yields an empty list rather than an error, and FindItem searches only the kind
  // it is given, so "governance" is found among the skills but not among the agents.
  EXPECT_TRUE(c->Items("plugins").empty());
  EXPECT_EQ(c->FindItem("agents", "governance"), nullptr);
  ASSERT_NE(c->FindItem("skills", "governance"), nullptr);
  EXPECT_EQ(c->FindItem("skills", "governance")->Asset, "assets/skills/governance.md");
  // Target lookup matches the id exactly: "Claude" is not found, while the lowercase ids are.
  EXPECT_EQ(c->FindTarget("Claude"), nullptr);
  ASSERT_NE(c->FindTarget("kiro"), nullptr);
  // Surfaces keep their JSON order, so index 1 is kiro's second surface.
  EXPECT_EQ(c->FindTarget("kiro")->Surfaces[1].Capabilities.Agents.Representation, "agent-json");

  // ReadAsset returns the embedded bytes of the item's asset; the first agent's asset opens with
  // front matter naming it.
  Result<std::string_view> asset = ReadAsset(c->Agents[0]);
  ASSERT_TRUE(asset.ok());
  EXPECT_TRUE(asset->starts_with("---\nname: vorlane-architect\n"));
  // An item whose asset is not embedded fails, and the open error is wrapped with the quoted asset
  // path.
  Result<std::string_view> missing = ReadAsset(Item{"x", "X", "x", "assets/agents/x.md"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "read asset \"assets/agents/x.md\": open assets/agents/x.md: file does not exist");
}

// Each case changes the embedded document and names the refusal.
TEST(IntegrationsCatalog, RefusesBrokenCatalogs) {
  // Parsed as ordered_json so that dumping a changed copy keeps the key order of the embedded
  // document.
  const OJ embedded = OJ::parse(*embed::Find("assets/catalog.json"));
  // Returns a reference into the document, so the case lambdas edit the copy in place.
  auto surface = [](OJ& doc, size_t target, size_t s) -> OJ& {
    return doc["targets"][target]["surfaces"][s];
  };
  // Each case pairs a name, an edit of a fresh copy and the exact message the first failing check
  // must produce.
  struct Case {
    std::string name;
    std::function<void(OJ&)> change;
    std::string err;
  } cases[] = {
      {"unknown key in a surface", [&](OJ& d) { surface(d, 0, 0)["color"] = "red"; },
       "decode integration catalog: json: unknown field \"color\""},
      {"wrong type", [](OJ& d) { d["agents"][0]["id"] = 7; },
       "decode integration catalog: json: cannot unmarshal number into field id of type string"},
      {"blank version", [](OJ& d) { d["version"] = " \t"; }, "integration catalog version is required"},
      {"item without asset", [](OJ& d) { d["skills"][2]["asset"] = ""; },
       "skills item id, name, description and asset are required"},
      {"duplicate agent", [](OJ& d) { d["agents"][1]["id"] = "architect"; },
       "duplicate agents item id \"architect\""},
      {"agent asset among the skills",
       [](OJ& d) { d["agents"][0]["asset"] = "assets/skills/architecture.md"; },
       "agents item \"architect\" has invalid asset path \"assets/skills/architecture.md\""},
      {"unclean agent asset path",
       [](OJ& d) { d["agents"][0]["asset"] = "assets/agents/../agents/architect.md"; },
       "agents item \"architect\" has invalid asset path "
       "\"assets/agents/../agents/architect.md\""},
      {"asset not embedded", [](OJ& d) { d["agents"][0]["asset"] = "assets/agents/nope.md"; },
       "agents item \"architect\" asset \"assets/agents/nope.md\": open assets/agents/nope.md: "
       "file does not exist"},
      {"id of both kinds", [](OJ& d) { d["skills"][0]["id"] = "qa"; },
       "duplicate item id \"qa\" in agents and skills"},
      {"duplicate target", [](OJ& d) { d["targets"][1]["id"] = "claude"; },
       "duplicate target id \"claude\""},
      {"target without surfaces", [](OJ& d) { d["targets"][2]["surfaces"] = OJ::array(); },
       "target \"gemini\": at least one surface is required"},
      {"duplicate surface", [&](OJ& d) { surface(d, 9, 1)["id"] = "ide"; },
       "target \"kiro\": duplicate surface id \"ide\""},
      {"unknown scope", [&](OJ& d) { surface(d, 0, 0)["scopes"][1] = "team"; },
       "target \"claude\": surface \"cli\": unsupported scope \"team\""},
      {"no scopes", [&](OJ& d) { surface(d, 0, 0)["scopes"] = OJ::array(); },
       "target \"claude\": surface \"cli\": at least one scope is required"},
      {"bad support level",
       [&](OJ& d) { surface(d, 0, 0)["capabilities"]["skills"]["support_level"] = "partial"; },
       "target \"claude\": surface \"cli\": skills support_level \"partial\" is invalid"},
      {"fallback without its description",
       [&](OJ& d) { surface(d, 6, 0)["capabilities"]["agents"].erase("fallback_representation"); },
       "target \"windsurf\": surface \"ide\": agents fallback representation is required for "
       "non-native capability"},
      {"unsupported with paths",
       [&](OJ& d) {
         // Replacing the whole capability with only an unsupported level passes the capability
         // check, since unsupported needs no representation, but the surface's agent paths remain
         // and trip the paths rule.
         surface(d, 0, 0)["capabilities"]["agents"] = {{"support_level", "unsupported"}};
       },
       "target \"claude\": surface \"cli\": unsupported agents capability cannot declare paths"},
      {"project path from home",
       [&](OJ& d) { surface(d, 0, 0)["paths"]["agents"][1]["path"] = "~/.claude/a/{{id}}.md"; },
       "target \"claude\": surface \"cli\": agents path: project destination "
       "\"~/.claude/a/{{id}}.md\" must be relative"},
      {"global path outside home",
       [&](OJ& d) { surface(d, 0, 0)["paths"]["agents"][0]["path"] = ".claude/a/{{id}}.md"; },
       "target \"claude\": surface \"cli\": agents path: global destination "
       "\".claude/a/{{id}}.md\" must start with ~/"},
      {"doubled slash",
       [&](OJ& d) { surface(d, 0, 0)["paths"]["agents"][0]["path"] = "~//.claude/{{id}}.md"; },
       "target \"claude\": surface \"cli\": agents path: unsafe destination "
       "\"~//.claude/{{id}}.md\""},
      {"backslash",
       [&](OJ& d) { surface(d, 0, 0)["paths"]["skills"][1]["path"] = ".claude\\{{id}}.md"; },
       "target \"claude\": surface \"cli\": skills path: invalid destination "
       "\".claude\\\\{{id}}.md\""},
      {"no placeholder",
       [&](OJ& d) { surface(d, 0, 0)["paths"]["agents"][1]["path"] = ".claude/agents/x.md"; },
       "target \"claude\": surface \"cli\": agents path \".claude/agents/x.md\" requires "
       "extension and {{id}} placeholder"},
      {"undeclared scope",
       [&](OJ& d) { surface(d, 0, 0)["scopes"] = OJ::array({"project"}); },
       "target \"claude\": surface \"cli\": agents path uses undeclared scope \"global\""},
      {"same path for both kinds",
       [&](OJ& d) {
         // Gives a skills path the same text as the global agents path; the (scope, path) set is
         // shared by both kinds within a surface, so the pair collides.
         surface(d, 0, 0)["paths"]["skills"][0]["path"] = "~/.claude/agents/vorlane-{{id}}.md";
       },
       "target \"claude\": surface \"cli\": duplicate install path "
       "\"~/.claude/agents/vorlane-{{id}}.md\" for scope \"global\""},
      {"auxiliary artifact on an unknown surface",
       [](OJ& d) { d["targets"][0]["auxiliary_artifacts"][0]["surface"] = "ide"; },
       "target \"claude\": auxiliary artifact \"settings\" uses undeclared surface \"ide\""},
      {"auxiliary artifact escaping the project",
       [](OJ& d) { d["targets"][0]["auxiliary_artifacts"][0]["path"] = "../settings.json"; },
       "target \"claude\": auxiliary artifact \"settings\": unsafe destination "
       "\"../settings.json\""},
  };
  // Every case starts from an untouched copy; ASSERT stops at the first accepted case and names
  // it.
  for (const Case& c : cases) {
    OJ doc = embedded;
    c.change(doc);
    Result<Catalog> got = ParseCatalog(doc.dump());
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().message, c.err) << c.name;
  }
}

// Each change below stays within the rules and must parse.
TEST(IntegrationsCatalog, AcceptsWhatTheRulesAllow) {
  const OJ embedded = OJ::parse(*embed::Find("assets/catalog.json"));
  std::function<void(OJ&)> changes[] = {
      // Unsupported with neither representation nor paths.
      [](OJ& d) {
        // An unsupported skills capability with no representation and an empty path list satisfies
        // both the capability and the path rules.
        OJ& s = d["targets"][0]["surfaces"][0];
        s["capabilities"]["skills"] = {{"support_level", "unsupported"}};
        s["paths"]["skills"] = OJ::array();
      },
      // Two surfaces of one target may share a path.
      [](OJ& d) {
        // Copies kiro's first-surface agent paths onto its second surface; duplicate paths are
        // only tracked within one surface, so this passes.
        d["targets"][9]["surfaces"][1]["paths"]["agents"] =
            d["targets"][9]["surfaces"][0]["paths"]["agents"];
      },
      // No targets at all.
      [](OJ& d) { d["targets"] = OJ::array(); },
  };
  for (auto& change : changes) {
    OJ doc = embedded;
    change(doc);
    // The appended second JSON value checks that ParseCatalog accepts text after the document.
    Result<Catalog> got = ParseCatalog(doc.dump() + "\n{\"trailing\": true}");
    // gtest builds the streamed message only when the check fails, so error() is not read on
    // success.
    EXPECT_TRUE(got.ok()) << got.error().message;
  }
}

}  // namespace
}  // namespace vorlane::integrations
