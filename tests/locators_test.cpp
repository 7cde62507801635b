// The locator and namespace rules through `vorlane validate`: their texts,
// their places in the run, and how their severities route them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "harness.h"

namespace vorlane::testing {
namespace {

using json = nlohmann::json;

/// "rule: message" of the findings of this area's four rules in `list`, in order.
std::vector<std::string> ownFindings(const json& list) {
  // Only these four rule ids are kept, so findings from other rules in the same run never disturb
  // the comparisons; the order of the JSON array is preserved, which lets the tests pin the run
  // order of the rules.
  static const std::set<std::string> rules{"adr_dir_exists", "adr_file_without_prefix",
                                           "agent_namespace_undeclared", "agent_namespace_hidden"};
  std::vector<std::string> out;
  // validateJSON passes the result of the non-const operator[], which yields null for an absent
  // key, so a missing "violations" or "warnings" list becomes an empty vector instead of an error.
  if (!list.is_array()) return out;
  for (const json& item : list)
    if (rules.count(item.at("rule").get<std::string>()))
      out.push_back(item.at("rule").get<std::string>() + ": " + item.at("message").get<std::string>());
  return out;
}

// The two severity buckets of one run, each already narrowed by ownFindings to this area's rules.
struct Lists {
  std::vector<std::string> violations, warnings;
};

// Parsing runs with exceptions off (no callback, allow_exceptions false), so output that is not
// JSON becomes a discarded value; the EXPECT records it with both streams, and the empty Lists
// returned then makes every later comparison fail instead of crashing. The exit status is not
// checked here.
Lists validateJSON(const TempProject& p) {
  RunResult r = p.Run({"validate", "--json"});
  json doc = json::parse(r.out, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << r.out << r.err;
  if (doc.is_discarded()) return {};
  return {ownFindings(doc["violations"]), ownFindings(doc["warnings"])};
}

// Expected texts must match byte for byte, including the em dash; carol is reported for both
// roadmap_dir and req_dir because writeProject creates carol under each.
const char kUndeclaredCarol[] =
    "agent_namespace_undeclared: agent namespace \"carol\" exists in roadmap_dir, req_dir but is not "
    "declared in agents: — add it to vorlane.yaml";
const char kHiddenObsidian[] =
    "agent_namespace_hidden: dot-prefixed directory \".obsidian\" found in roadmap_dir is treated as "
    "an agent namespace (fully enumerated, not declared in agents:) — declare it in vorlane.yaml if "
    "intentional, or remove it if it is leftover tooling";
const char kMissingDir[] = "adr_dir_exists: adr_dir \"missing\" does not exist";
// The rule id appears twice: once from the "rule: " prefix ownFindings adds and once inside the
// message the rule itself produces.
const char kDecision[] =
    "adr_file_without_prefix: adr_file_without_prefix: \"decision.md\" declares a status but is not "
    "counted as an ADR — rename it to ADR-<...>.md if it is one";

void writeProject(const TempProject& p, const std::string& yaml) {
  p.Write("vorlane.yaml", yaml);
  p.Write("docs/adr/decision.md", "---\nstatus: Accepted\n---\n");
  p.Write("docs/adr/README.md", "# Decisions\n");
  p.Write("docs/adr/ADR-001-db.md", "---\nstatus: Accepted\n---\n");
  p.Write("docs/roadmaps/carol/wip/.gitkeep", "");
  p.Write("docs/roadmaps/.obsidian/app.json", "{}");
  p.Write("docs/roadmaps/wip/.gitkeep", "");  // a leftover flat folder is never reported
  p.Write("docs/roadmaps/alice/.gitkeep", "");
  p.Write("docs/req/carol/.gitkeep", "");
}

// With no rules: block, only agent_namespace_undeclared lands in violations; the other three are
// warnings. docs/adr is listed twice in adr_dirs, yet decision.md is reported once.
TEST(LocatorRules, DefaultSeveritiesAndRunOrder) {
  TempProject p;
  writeProject(p,
               "adr_dirs: [docs/adr, missing, docs/adr]\n"
               "roadmap_namespacing: by_agent\n"
               "agents: [alice]\n");
  Lists got = validateJSON(p);
  EXPECT_EQ(got.violations, std::vector<std::string>{kUndeclaredCarol});
  // The warnings follow the order the rules run in, not alphabetical order, and the vector
  // comparison pins that sequence.
  EXPECT_EQ(got.warnings, (std::vector<std::string>{kDecision, kMissingDir, kHiddenObsidian}));

  // Plain text mode exits 1 because a violation exists, and prints the violation behind a ✗ marker
  // without the rule id.
  RunResult text = p.Run({"validate"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("✗ agent namespace \"carol\" exists in roadmap_dir, req_dir"), std::string::npos)
      << text.out;
}

// adr_dir_exists is set to "off", yet strict_ci_paths makes the missing directory a violation;
// adr_file_without_prefix is raised to error, agent_namespace_undeclared lowered to warning, and
// declaring .obsidian removes the hidden finding.
TEST(LocatorRules, ConfiguredSeverities) {
  TempProject p;
  writeProject(p,
               "adr_dirs: [docs/adr, missing]\n"
               "strict_ci_paths: true\n"
               "roadmap_namespacing: by_agent\n"
               "agents: [alice, .obsidian]\n"
               "rules:\n"
               "  adr_dir_exists: \"off\"\n"  // not routed: strict_ci_paths alone decides
               "  adr_file_without_prefix: error\n"
               "  agent_namespace_undeclared: warning\n");
  Lists got = validateJSON(p);
  EXPECT_EQ(got.violations, (std::vector<std::string>{kDecision, kMissingDir}));
  EXPECT_EQ(got.warnings, std::vector<std::string>{kUndeclaredCarol});  // .obsidian is declared

  // No adr_dirs here, and with the three other rules off no finding of this area remains; the run
  // must still produce valid JSON.
  p.Write("vorlane.yaml",
          "roadmap_namespacing: by_agent\n"
          "rules:\n"
          "  adr_file_without_prefix: \"off\"\n"
          "  agent_namespace_undeclared: \"off\"\n"
          "  agent_namespace_hidden: \"off\"\n");
  got = validateJSON(p);
  EXPECT_EQ(got.violations, std::vector<std::string>{});
  EXPECT_EQ(got.warnings, std::vector<std::string>{});
}

// Without roadmap_namespacing: by_agent, neither carol nor .obsidian counts as a namespace.
// decision.md is still reported though adr_dirs is absent, so docs/adr is examined by default.
TEST(LocatorRules, FlatProjectsHaveNoNamespaceFindings) {
  TempProject p;
  writeProject(p, "agents: [alice]\n");
  Lists got = validateJSON(p);
  EXPECT_EQ(got.violations, std::vector<std::string>{});
  EXPECT_EQ(got.warnings, std::vector<std::string>{kDecision});
}

}  // namespace
}  // namespace vorlane::testing
