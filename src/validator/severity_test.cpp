/*
 * Tests the severity rules and finding routing against tables of cases. The first test pins
 * `severityRank` and `builtinRuleSeverity` to exact, case-sensitive strings. The second runs
 * `resolveSeverity` once per anchor state, showing when the disk value decides alone and when a
 * floor from the anchor overrides it. The routing tests check where `routeBySeverity` sends
 * findings for each severity text, and how `traceIdTag` picks a tag from a trace-id finding.
 */
#include "validator/severity.h"

#include <gtest/gtest.h>

#include "validator/anchor.h"
#include "validator/routing.h"
#include "validator/validator.h"

namespace vorlane::validator {
namespace {

TEST(ValidatorSeverity, RankAndBuiltins) {
  EXPECT_EQ(severityRank("off"), 0);
  EXPECT_EQ(severityRank("warning"), 1);
  // Only the exact lowercase texts get ranks 0 and 1; a changed case, a leading space, a short
  // form or an empty string all rank as error.
  for (const char* s : {"error", "Error", "OFF", "warn", "", " warning", "Warning"})
    EXPECT_EQ(severityRank(s), 2) << s;
  for (const char* r : {"note_orphan", "adr_file_without_prefix",
                        "credential_guard_script_integrity", "git_branch_guard_script_integrity",
                        "agent_namespace_hidden", "req_roadmap_sync", "req_done_open_criteria"})
    EXPECT_EQ(builtinRuleSeverity(r), "warning") << r;
  // Ids outside the built-in warning set, the empty id included, fall back to "error".
  for (const char* r : {"wip_has_req", "stale_wip", "adr_orphan", "anything_else", ""})
    EXPECT_EQ(builtinRuleSeverity(r), "error") << r;
}

TEST(ValidatorSeverity, ResolutionByAnchorState) {
  // The configuration's default rules, as a project without `rules:` has them.
  const std::map<std::string, std::string> defaults = {
      {"wip_has_req", "error"},   {"stale_wip", "warning"}, {"adr_orphan", "warning"},
      {"folder_status", "warning"}, {"wip_limit", "error"},
  };
  // Builds a disk rule map from the defaults, with each entry of `extra` added or replacing the
  // default value.
  auto with = [&](std::map<std::string, std::string> extra) {
    auto rules = defaults;
    for (auto& [k, v] : extra) rules[k] = v;
    return rules;
  };
  // The committed rules of a loaded anchor; they act as the floor only for the cases whose state
  // is anchorLoaded.
  originMainAnchor loadedWith;
  loadedWith.state = anchorLoaded;
  loadedWith.rules = {{"stale_wip", "off"}, {"note_orphan", "error"}, {"wip_limit", "warning"}};

  struct Case {
    originMainAnchorState state;
    std::map<std::string, std::string> disk;
    const char* rule;
    const char* want;
  } cases[] = {
      // no floor: the disk decides alone, any text included
      {anchorNotLoadedYet, with({{"wip_has_req", "off"}}), "wip_has_req", "off"},
      {anchorNotWorkTree, with({{"wip_has_req", "off"}}), "wip_has_req", "off"},
      {anchorNoOriginRemote, with({{"wip_has_req", "Off"}}), "wip_has_req", "Off"},
      {anchorConfigMissing, with({{"note_orphan", "off"}}), "note_orphan", "off"},
      {anchorConfigMissing, defaults, "stale_wip", "warning"},
      {anchorConfigMissing, defaults, "note_orphan", "warning"},
      {anchorConfigMissing, defaults, "unknown_rule", "error"},
      // unavailable: the built-in floor
      {anchorUnavailable, with({{"wip_has_req", "off"}}), "wip_has_req", "error"},
      {anchorUnavailable, with({{"note_orphan", "warning"}}), "note_orphan", "warning"},
      {anchorUnavailable, with({{"note_orphan", "off"}}), "note_orphan", "warning"},
      {anchorUnavailable, with({{"note_orphan", "error"}}), "note_orphan", "error"},
      {anchorUnavailable, defaults, "stale_wip", "error"},
      // equal ranks: the floor's own text wins
      {anchorUnavailable, with({{"wip_has_req", "fatal"}}), "wip_has_req", "error"},
      // loaded: the committed entry, else the built-in severity
      {anchorLoaded, with({{"stale_wip", "warning"}}), "stale_wip", "warning"},
      {anchorLoaded, with({{"stale_wip", "off"}}), "stale_wip", "off"},
      {anchorLoaded, defaults, "adr_orphan", "error"},
      {anchorLoaded, with({{"note_orphan", "off"}}), "note_orphan", "error"},
      {anchorLoaded, with({{"wip_limit", "off"}}), "wip_limit", "warning"},
      {anchorLoaded, with({{"wip_limit", "error"}}), "wip_limit", "error"},
  };
  for (const Case& c : cases) {
    // Cases that are not loaded start from an empty anchor, so no committed rules leak into them;
    // the state is then set for every case.
    originMainAnchor a = c.state == anchorLoaded ? loadedWith : originMainAnchor{};
    a.state = c.state;
    EXPECT_EQ(resolveSeverity(a, c.disk, c.rule), c.want)
        << "state " << c.state << " rule " << c.rule;
  }
}

TEST(ValidatorRouting, BySeverity) {
  struct Case {
    const char* severity;
    size_t violations;
    size_t warnings;
  } cases[] = {
      {"off", 0, 0},   {"warning", 0, 2}, {"error", 2, 0},   {"Warning", 2, 0},
      {"OFF", 2, 0},   {" off", 2, 0},    {"", 2, 0},        {"warn", 2, 0},
  };
  for (const Case& c : cases) {
    // The list starts with one entry so the test can check that routing appends after existing
    // findings instead of replacing them.
    std::vector<TaggedMsg> v = {{"x", "earlier"}}, w;
    routeBySeverity(c.severity, "some_rule", {"a", "b"}, v, w);
    EXPECT_EQ(v.size(), 1 + c.violations) << c.severity;
    EXPECT_EQ(w.size(), c.warnings) << c.severity;
    auto& routed = c.violations ? v : w;
    if (c.violations || c.warnings) {
      // Routed findings are tagged with the rule id and keep their input order: "a", then "b".
      EXPECT_EQ(routed[routed.size() - 2], (TaggedMsg{"some_rule", "a"}));
      EXPECT_EQ(routed.back(), (TaggedMsg{"some_rule", "b"}));
    }
  }
}

TEST(ValidatorRouting, TraceIdTags) {
  struct Case {
    const char* finding;
    const char* tag;
  } cases[] = {
      {"traceid_orphan_req: REQ \"a.md\" has no roadmap", "traceid_orphan_req"},
      {"traceid_read: could not inspect \"x\": boom", "traceid_read"},
      {"trace_id_field is set but no document carries it", ""},
      {"traceid_: eight characters are not enough", ""},
      {"traceid_x: nine are", "traceid_x"},
      {"traceid_orphan_req without a colon", ""},
      {"other_rule: text", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(traceIdTag(c.finding), c.tag) << c.finding;
}

}  // namespace
}  // namespace vorlane::validator
