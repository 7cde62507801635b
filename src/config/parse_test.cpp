/*
 * Tests ParseConfig, parse, hasMultipleDocuments and normalizeMapping with small YAML texts. Most
 * cases go through RunCases: it parses one text, flattens a single field into a string with List
 * or Map, and compares that string with the expected text. The cases fix the rules of the format.
 * Keys match exactly and the last duplicate wins. Aliases resolve. Scalars are kept as their raw
 * text. A value of the wrong shape leaves the default in place. Malformed input, or input that
 * expands through aliases, must be rejected within five seconds. ScopedEnv sets HOME wherever
 * tilde expansion of adr_dirs is checked.
 */
#include "config/parse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "base/testutil.h"

namespace vorlane::config {
namespace {

using testutil::AliasBomb;
using testutil::ScopedEnv;

// Joins the items as "[a|b]": the separator goes before every item except the first, so an empty
// list gives "[]".
std::string List(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + v[i];
  return out + "]";
}

// Writes a map in key order as "{k=v,k2=v2}". A size above 1 means an entry has already been
// written, because "{" alone has size 1.
std::string Map(const std::map<std::string, std::string>& m) {
  std::string out = "{";
  for (const auto& [k, v] : m) out += (out.size() > 1 ? "," : "") + k + "=" + v;
  return out + "}";
}


// On a parse error this records a test failure showing the text and the error message, then
// returns an empty ProjectConfig so the rest of the table still runs.
ProjectConfig MustParse(const std::string& text) {
  auto r = ParseConfig(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message);
  return r.ok() ? *r : ProjectConfig{};
}

TEST(ConfigParse, DefaultsWithoutAUsableMapping) {
  ProjectConfig d = DefaultConfig();
  EXPECT_EQ(List(d.ADRDirs), "[docs/adr]");
  EXPECT_EQ(d.REQDir, "docs/req");
  EXPECT_EQ(d.RoadmapDir, "docs/roadmaps");
  EXPECT_EQ(d.RoadmapNamespacing, "flat");
  EXPECT_EQ(d.WipLimit, 1);
  EXPECT_EQ(d.StaleWIPDays, 7);
  EXPECT_EQ(d.CredentialGuard.Mode, "warn");
  // The three link-field lists are compared as one string, and each default holds one marker.
  EXPECT_EQ(List(d.LinkFieldsReq) + List(d.LinkFieldsADR) + List(d.LinkFieldsRoadmap), "[REQ:][ADR:][Roadmap:]");
  EXPECT_EQ(List(d.AcceptanceMarkers), "[## Acceptance Criteria|## Critérios de Aceite]");
  // The default rules, in the key order of std::map.
  EXPECT_EQ(Map(d.Rules),
            "{adr_accepted_when_req_done=error,adr_orphan=warning,blocked_by_draft_adr=error,"
            "filename_uniqueness=error,folder_status=warning,ref_targets_exist=error,stale_wip=warning,"
            "wip_acceptance=error,wip_has_req=error,wip_limit=error}");
  EXPECT_TRUE(d.AgentModels.empty());
  EXPECT_TRUE(d.Agents.empty());
  // The concatenation is empty only when all four texts are empty.
  EXPECT_EQ(d.GovernanceMode + d.LenientUntil + d.TraceIdField + d.Forge, "");
  EXPECT_FALSE(d.WipBySquad || d.RequireReqInCommit || d.StrictCIPaths);

  // Each text parses but yields no usable mapping: it is empty, holds only comments, is a
  // sequence, a bare scalar, an empty document or a null, or holds only an unknown key. So the
  // result must equal DefaultConfig in every field.
  for (const char* text : {"", "# only comments\n# here\n", "- req_dir\n- x\n", "req_dir\n", "---\n", "~\n",
                           "key: value\n"}) {
    EXPECT_EQ(MustParse(text), d) << text;
  }
}

// One rule of the file format applied to one field.
struct FieldCase {
  // The YAML text that is parsed for this case.
  const char* doc;
  // Turns the parsed record into the string that is compared with want.
  std::function<std::string(const ProjectConfig&)> field;
  std::string want;
};

// The failure message names the document, so a failing row in a table can be found.
void RunCases(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    ProjectConfig cfg = MustParse(c.doc);
    EXPECT_EQ(c.field(cfg), c.want) << "document: " << c.doc;
  }
}

// Extractors used as FieldCase::field. Numbers and flags are turned into text so that every case
// compares strings.
std::string ReqDir(const ProjectConfig& c) { return c.REQDir; }
std::string Forge(const ProjectConfig& c) { return c.Forge; }
std::string Agents(const ProjectConfig& c) { return List(c.Agents); }
std::string AdrDirs(const ProjectConfig& c) { return List(c.ADRDirs); }
std::string Wip(const ProjectConfig& c) { return std::to_string(c.WipLimit); }
std::string Stale(const ProjectConfig& c) { return std::to_string(c.StaleWIPDays); }
std::string StrictCI(const ProjectConfig& c) { return c.StrictCIPaths ? "true" : "false"; }
std::string Rules(const ProjectConfig& c) { return Map(c.Rules); }
std::string Mode(const ProjectConfig& c) { return c.CredentialGuard.Mode; }

TEST(ConfigParse, KeysDuplicatesAliasesAndScalars) {
  // The alias-as-key row shows that a resolved key node is matched like a written one. With
  // "forge: |" the block scalar keeps its final newline, so the field becomes "gitlab\n".
  RunCases({
      // Keys match exactly; unknown keys are ignored.
      {"REQ_DIR: x\nreq-dir: y\n", ReqDir, "docs/req"},
      {"req_dir: a\nforge: gh\nreq_dir: b\n", ReqDir, "b"},
      // Aliases stand for their node, as keys and as values.
      {"name: &k req_dir\n*k : from-alias\n", ReqDir, "from-alias"},
      {"base: &b shared/reqs\nreq_dir: *b\n", ReqDir, "shared/reqs"},
      {"list: &l [a, b]\nagents: *l\n", Agents, "[a|b]"},
      // A merge key is just another unknown key.
      {"defaults: &d {req_dir: merged}\n<<: *d\n", ReqDir, "docs/req"},
      // Scalars are their text, whatever their YAML type.
      {"forge: 3\n", Forge, "3"},
      {"forge: \"3\"\n", Forge, "3"},
      {"forge: true\n", Forge, "true"},
      {"forge: yes\n", Forge, "yes"},
      {"forge: ~\n", Forge, "~"},
      {"forge: !!null null\n", Forge, "null"},
      {"forge: |\n  gitlab\n", Forge, "gitlab\n"},
      // Text fields: a scalar replaces, an empty value empties, others keep.
      {"req_dir:\n", ReqDir, ""},
      {"req_dir: ''\n", ReqDir, ""},
      {"req_dir: [a]\n", ReqDir, "docs/req"},
      {"req_dir: {a: b}\n", ReqDir, "docs/req"},
  });
}

TEST(ConfigParse, ListFields) {
  // HOME is set for this test so that tilde expansion in adr_dirs gives a known prefix.
  ScopedEnv home("HOME", "/home/tester");
  // In lists only scalar items are kept: nested lists and maps are dropped, while an empty item
  // stays as "". A scalar where a list is expected keeps the default, but an explicit [] empties
  // it. In adr_dirs, "~" and "~/..." expand against HOME and the path is cleaned, while "~other/x"
  // stays as written.
  RunCases({
      {"agents: [a, [b], {c: d}, e]\n", Agents, "[a|e]"},
      {"agents: []\n", Agents, "[]"},
      {"agents: solo\n", Agents, "[]"},
      {"agents:\n  - x\n  - 3\n  -\n", Agents, "[x|3|]"},
      {"adr_dirs: docs/decisions\n", AdrDirs, "[docs/adr]"},
      {"adr_dirs: {a: b}\n", AdrDirs, "[docs/adr]"},
      {"adr_dirs: []\n", AdrDirs, "[]"},
      {"adr_dirs: [~/adr, docs/adr]\n", AdrDirs, "[/home/tester/adr|docs/adr]"},
      {"adr_dirs: [~, ~/a/../b, ~other/x]\n", AdrDirs, "[/home/tester|/home/tester/b|~other/x]"},
      // Only adr_dirs is expanded.
      {"agents: [~/a]\n", Agents, "[~/a]"},
      {"acceptance_markers: ['## AC']\n", [](const ProjectConfig& c) { return List(c.AcceptanceMarkers); },
       "[## AC]"},
      {"link_fields: {req: ['Req-Ref:', 'Refs:'], adr: notalist}\n",
       [](const ProjectConfig& c) { return List(c.LinkFieldsReq) + List(c.LinkFieldsADR) + List(c.LinkFieldsRoadmap); },
       "[Req-Ref:|Refs:][ADR:][Roadmap:]"},
      {"link_fields: [req]\n", [](const ProjectConfig& c) { return List(c.LinkFieldsReq); }, "[REQ:]"},
  });
}

TEST(ConfigParse, CountsTakeOnlyPositiveDigitStrings) {
  // Only unsigned decimal digit strings above zero replace the default. A leading zero is
  // accepted, so 03 gives 3, but 00 is zero and is rejected. The upper bound is the int64 maximum:
  // 9223372036854775807 is taken, and one more falls back to 1. A quoted "4" counts by its text,
  // while ' 5' with a leading space is rejected.
  RunCases({
      {"wip_limit: 0\n", Wip, "1"},
      {"wip_limit: 00\n", Wip, "1"},
      {"wip_limit: -2\n", Wip, "1"},
      {"wip_limit: +3\n", Wip, "1"},
      {"wip_limit: three\n", Wip, "1"},
      {"wip_limit: 3.0\n", Wip, "1"},
      {"wip_limit: 3 days\n", Wip, "1"},
      {"wip_limit: 0x10\n", Wip, "1"},
      {"wip_limit: \"\"\n", Wip, "1"},
      {"wip_limit:\n", Wip, "1"},
      {"wip_limit: [4]\n", Wip, "1"},
      {"wip_limit: \"4\"\n", Wip, "4"},
      {"wip_limit: 03\n", Wip, "3"},
      {"wip_limit: 9223372036854775807\n", Wip, "9223372036854775807"},
      {"wip_limit: 9223372036854775808\n", Wip, "1"},
      {"wip_limit: 99999999999999999999999\n", Wip, "1"},
      {"stale_wip_days: 14\n", Stale, "14"},
      {"stale_wip_days: 0\n", Stale, "7"},
      {"stale_wip_days: ' 5'\n", Stale, "7"},
  });
}

TEST(ConfigParse, FlagsAreTrueOnlyForLowercaseTrue) {
  // Only the exact text "true", plain or quoted, sets a flag. The YAML 1.1 spellings yes, True and
  // TRUE, the number 1 and any non-scalar all leave it false.
  RunCases({
      {"strict_ci_paths: true\n", StrictCI, "true"},
      {"strict_ci_paths: \"true\"\n", StrictCI, "true"},
      {"strict_ci_paths: True\n", StrictCI, "false"},
      {"strict_ci_paths: TRUE\n", StrictCI, "false"},
      {"strict_ci_paths: yes\n", StrictCI, "false"},
      {"strict_ci_paths: 1\n", StrictCI, "false"},
      {"strict_ci_paths: [true]\n", StrictCI, "false"},
      {"wip_by_squad: true\nrequire_req_in_commit: true\n",
       [](const ProjectConfig& c) { return std::string(c.WipBySquad && c.RequireReqInCommit ? "both" : "not both"); },
       "both"},
  });
}

TEST(ConfigParse, MapsAndSections) {
  // The expected rule maps start from the defaults because a rules mapping merges into them entry
  // by entry. It adds unknown names, overrides known ones and skips entries whose value is not a
  // scalar.
  ProjectConfig d = DefaultConfig();
  std::map<std::string, std::string> stale_error = d.Rules;
  stale_error["stale_wip"] = "error";
  std::map<std::string, std::string> custom = d.Rules;
  custom["my_rule"] = "off";
  // credential_guard.mode accepts "block" and "warn" but not "Block". A scalar in place of the
  // section keeps "warn", and a top-level mode key is not read. In agent_models the entry holding
  // a list is dropped, while "~" is kept as text.
  RunCases({
      {"rules: {stale_wip: error, adr_orphan: [x]}\n", Rules, Map(stale_error)},
      {"rules: {my_rule: off}\n", Rules, Map(custom)},
      {"rules: [stale_wip]\n", Rules, Map(d.Rules)},
      {"credential_guard: {mode: Block}\n", Mode, "warn"},
      {"credential_guard: {mode: block}\n", Mode, "block"},
      {"credential_guard: {mode: warn}\n", Mode, "warn"},
      {"credential_guard: block\n", Mode, "warn"},
      {"mode: block\n", Mode, "warn"},
      {"agent_models: {claude: opus, codex: [x], gemini: ~}\n",
       [](const ProjectConfig& c) { return Map(c.AgentModels); }, "{claude=opus,gemini=~}"},
  });
}

TEST(ConfigParse, TopLevelTextKeys) {
  // One document that sets every top-level text key. Flat keys such as hooks and ci fill the
  // Update section, and the tracker keys fill Sync. The nested update mapping does not override
  // hooks.
  ProjectConfig c = MustParse(
      "roadmap_dir: plans\nroadmap_namespacing: per-agent\ngovernance_mode: lenient\nlenient_until: 2026-12-31\n"
      "trace_id_field: trace\nforge: gitlab\nhooks: lefthook\nci: github\nbackend: go\nfrontend: react\n"
      "pkg_manager: pnpm\nagent_conventions: AGENTS.md\nlinear_api_key: k\nlinear_team_id: t\n"
      "jira_base_url: https://jira\njira_email: a@b\njira_token: tok\njira_project: P\n"
      "update: {hooks: nested}\n");
  EXPECT_EQ(c.RoadmapDir, "plans");
  EXPECT_EQ(c.RoadmapNamespacing, "per-agent");
  EXPECT_EQ(c.GovernanceMode, "lenient");
  EXPECT_EQ(c.LenientUntil, "2026-12-31");
  EXPECT_EQ(c.TraceIdField, "trace");
  EXPECT_EQ(c.Forge, "gitlab");
  // The aggregate initialisers follow the member order of UpdateConfig and SyncConfig.
  EXPECT_EQ(c.Update, (UpdateConfig{"lefthook", "github", "go", "react", "pnpm", "AGENTS.md"}));
  EXPECT_EQ(c.Sync, (SyncConfig{"k", "t", "https://jira", "a@b", "tok", "P"}));
}

TEST(ConfigParse, MalformedFiles) {
  struct Case {
    const char* what;
    std::string text;
  };
  // ParseConfig must reject each of these texts. A second document is rejected even when it is
  // empty.
  const Case cases[] = {
      {"not YAML", "req_dir: [docs\n"},
      {"two valid documents", "req_dir: a\n---\nreq_dir: b\n"},
      {"an empty second document", "req_dir: a\n---\n"},
      {"undefined alias", "req_dir: *nowhere\n"},
      {"alias bomb under an unknown key", AliasBomb("lol")},
      {"alias bomb under a known key", AliasBomb("x") + "agents: *l10\n"},
  };
  // Timing each parse checks that an expanding input is stopped by a bound early, rather than
  // after the expansion has been done.
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ParseConfig(c.text).ok()) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
  }
  // The first document alone is fine.
  EXPECT_TRUE(ParseConfig("req_dir: a\n...\n").ok());
}

TEST(ConfigParse, HasMultipleDocuments) {
  // True only when a second document exists and can be decoded. A leading "---" followed by "..."
  // is one document, while "--- a\n--- b" is two.
  EXPECT_FALSE(hasMultipleDocuments(""));
  EXPECT_FALSE(hasMultipleDocuments("a: 1\n"));
  EXPECT_FALSE(hasMultipleDocuments("---\na: 1\n...\n"));
  EXPECT_TRUE(hasMultipleDocuments("a: 1\n---\nb: 2\n"));
  EXPECT_TRUE(hasMultipleDocuments("--- a\n--- b\n"));
  EXPECT_FALSE(hasMultipleDocuments("a: 1\n---\nb: [\n"));  // the second cannot be decoded
}

TEST(ConfigParse, ParseLeavesRecordAloneOnBadInput) {
  // The result is ignored whatever parse returns. The preset REQDir must survive, which shows that
  // parse writes nothing into cfg unless it accepts the whole text.
  for (const std::string& text : {std::string("req_dir: [x\n"), std::string("- a\n"), AliasBomb("k")}) {
    ProjectConfig cfg = DefaultConfig();
    cfg.REQDir = "kept";
    (void)parse(text, cfg);
    EXPECT_EQ(cfg.REQDir, "kept") << text;
  }
  // The same record reports the failure for the alias bomb and still accepts a later valid text.
  ProjectConfig cfg;
  EXPECT_FALSE(parse(AliasBomb("k"), cfg).ok());
  EXPECT_TRUE(parse("req_dir: x\n", cfg).ok());
  EXPECT_EQ(cfg.REQDir, "x");
}

TEST(ConfigNormalize, BudgetCountsEveryVisitThroughAliases) {
  // Both items of b alias the same three-item list, so normalizeMapping walks that list three
  // times in all.
  auto stream = yaml::Parse("a: &a [x, y, z]\nb: [*a, *a]\n");
  ASSERT_TRUE(stream.ok());
  const yaml::Node& root = *stream->documents[0];
  // Pairs 2 + nodes 4 (a) + 1 + 2*4 (b) = 15 visits; texts 1+1 + 3 + 6 = 11 bytes.
  Budget exact{15, 11};
  auto m = normalizeMapping(root, exact);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->at("b").list.size(), 2u);
  EXPECT_EQ(m->at("b").list[1].list[2].text, "z");
  // One visit or one byte below the exact totals must fail, which shows the budget counts every
  // node, including those reached again through an alias.
  Budget short_nodes{14, 100};
  EXPECT_FALSE(normalizeMapping(root, short_nodes).ok());
  Budget short_bytes{100, 10};
  EXPECT_FALSE(normalizeMapping(root, short_bytes).ok());
}

TEST(ConfigNormalize, LargeFileWithoutAliasesFits) {
  // More items than the fixed node budget: the file's own size extends it.
  std::string text = "agents:\n";
  // n exceeds the fixed node budget by 1000 items. Each "- a\n" is 4 bytes, which sets the size of
  // the reserve.
  const int n = static_cast<int>(kNormalizeNodeBudget) + 1000;
  text.reserve(static_cast<size_t>(n) * 4 + 16);
  for (int i = 0; i < n; ++i) text += "- a\n";
  auto r = ParseConfig(text);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->Agents.size(), static_cast<size_t>(n));
}

}  // namespace
}  // namespace vorlane::config
