/*
 * Exercises branch-to-roadmap matching with fixed tables and real folders. The pure functions are
 * checked against input and output pairs. The matching tests write files into the temporary
 * project folder of ProjectDirTest and compare the names listed and matched, and the message tests
 * pin the exact texts. The ship-gate test sets VORLANE_BRANCH through ScopedEnv, which restores
 * every variable it touched when the fixture is destroyed. It rewrites roadmap files between calls
 * so that each step adds or removes one kind of finding.
 */
#include "validator/branch_match.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "project/testdir.h"
#include "validator/checks.h"

namespace vorlane::validator {
namespace {

TEST(BranchSlug, Normalize) {
  // A file name keeps its ".md" as "-md", which is why the substring test in matching sees the
  // extension too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"feat/Auth_Login Flow", "feat-auth-login-flow"},
      {"Ação", "a-o"},  // every non-ASCII letter is a separator
      // Simple per-code-point lowering: İ becomes a plain i (not i and a
      // combining dot), the Kelvin sign a plain k.
      {"İstanbul-Fix", "istanbul-fix"},
      {"\u212Aelvin", "kelvin"},
      {"--a..b__", "a-b"},
      {"a\xff" "b", "a-b"},  // an invalid byte is a separator too
      {"ROADMAP-2026-01-15-auth-login.md", "roadmap-2026-01-15-auth-login-md"},
      {"", ""},
      {" / ", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(NormalizeBranchSlug(in), want) << in;
}

TEST(BranchSlug, PartsTokensAndContentSlugs) {
  // Only the first slash splits, so the rest of a nested name stays intact.
  EXPECT_EQ(branchSlugOf("feat/auth-login"), "auth-login");
  EXPECT_EQ(branchSlugOf("feat/a/b"), "a/b");
  EXPECT_EQ(branchSlugOf("main"), "main");

  using Tokens = std::vector<std::string>;
  EXPECT_EQ(branchRoadmapTokens("auth-login"), (Tokens{"auth", "login"}));
  // In "fix-42" the 42 is digits only, so this slug has one token and can match by substring
  // alone.
  EXPECT_EQ(branchRoadmapTokens("fix-42"), (Tokens{"fix"}));
  // "ab" is too short and "2026" all digits. "12a" mixes digits and a letter, so it stays, and the
  // repeated "abc" is kept twice.
  EXPECT_EQ(branchRoadmapTokens("ab-abc-2026-12a-abc"), (Tokens{"abc", "12a", "abc"}));
  EXPECT_EQ(branchRoadmapTokens(""), Tokens{});

  // In "roadmap-1-2-3-4-x.MD", the parts 1, 2 and 3 are skipped after the kind word and the fourth
  // number stays. In "ROADMAP-auth.md.bak" only a final ".md" would be stripped.
  const std::vector<std::pair<std::string, std::string>> content = {
      {"ROADMAP-2026-01-15-auth-login.md", "auth-login"},
      {"REQ-2026-01-15-auth.md", "auth"},
      {"2026-01-15-x.md", "x"},
      {"roadmap-1-2-3-4-x.MD", "4-x"},  // at most three date parts; ".md" in any case
      {"adr.md", ""},
      {"roadmaps-2026-x.md", "roadmaps-2026-x"},  // not a kind word: nothing skipped
      {"ROADMAP-auth.md.bak", "auth-md-bak"},
  };
  for (const auto& [in, want] : content) EXPECT_EQ(roadmapContentSlug(in), want) << in;
}

class BranchMatchTest : public project::ProjectDirTest {};

TEST_F(BranchMatchTest, MatchesBySubstringOrTwoDistinctTokens) {
  Write("wip/ROADMAP-2026-01-15-auth-login-flow.md");
  Write("wip/ROADMAP-2026-01-15-login-and-auth.md");
  Write("wip/ROADMAP-2026-01-15-auth.md");
  Write("wip/ROADMAP-2026-01-15-Auth-Login.md");
  Write("wip/ROADMAP-auth-x-auth.md");
  Write("wip/ROADMAP-fix-and-42.md");
  Write("wip/ROADMAP-fix-42-retry.md");
  // notes.txt lacks ".md", UPPER.MD fails the case-sensitive suffix test, and folder.md is a
  // directory, so none of the three appears in any seen list.
  Write("wip/notes.txt");
  Write("wip/UPPER.MD");
  Mkdir("wip/folder.md");
  // The same name in done and in also checks that one name in two folders is counted twice.
  Write("done/ROADMAP-auth-login.md");
  Write("also/ROADMAP-auth-login.md");

  using Names = std::vector<std::string>;
  // The names are in byte order, so the capitalised Auth-Login comes before the lowercase names.
  const Names wipSeen = {"ROADMAP-2026-01-15-Auth-Login.md",
                         "ROADMAP-2026-01-15-auth-login-flow.md",
                         "ROADMAP-2026-01-15-auth.md",
                         "ROADMAP-2026-01-15-login-and-auth.md",
                         "ROADMAP-auth-x-auth.md",
                         "ROADMAP-fix-42-retry.md",
                         "ROADMAP-fix-and-42.md"};
  // The folder "missing" does not exist and is skipped. Auth-Login and auth-login-flow match by
  // substring after lowering, login-and-auth matches by the two tokens auth and login, and done's
  // file matches by substring. ROADMAP-2026-01-15-auth.md shares only auth.
  RoadmapSlugMatches m = MatchRoadmapsForBranchSlug("auth-login", {"wip", "missing"}, {"done"});
  EXPECT_EQ(m.matches, (Names{"ROADMAP-2026-01-15-Auth-Login.md",
                              "ROADMAP-2026-01-15-auth-login-flow.md",
                              "ROADMAP-2026-01-15-login-and-auth.md", "ROADMAP-auth-login.md"}));
  Names allSeen = wipSeen;
  // done's file follows the wip names because the folders of second are listed after those of
  // first.
  allSeen.push_back("ROADMAP-auth-login.md");
  EXPECT_EQ(m.seen, allSeen);

  // A repeated token counts once; digits-only parts are no tokens.
  EXPECT_EQ(MatchRoadmapsForBranchSlug("auth-auth", {"wip"}, {}).matches, Names{});
  // The substring "fix-42" is in "roadmap-fix-42-retry-md" but not in "roadmap-fix-and-42-md", and
  // the single token fix cannot reach two.
  EXPECT_EQ(MatchRoadmapsForBranchSlug("fix-42", {"wip"}, {}).matches,
            Names{"ROADMAP-fix-42-retry.md"});

  // A blank slug matches nothing but sees everything; a name in two folders
  // counts once per folder.
  RoadmapSlugMatches blank = MatchRoadmapsForBranchSlug("  ", {"done", "also"}, {});
  EXPECT_EQ(blank.matches, Names{});
  EXPECT_EQ(blank.seen, (Names{"ROADMAP-auth-login.md", "ROADMAP-auth-login.md"}));
  // With a real slug, the two copies give two matches.
  EXPECT_EQ(MatchRoadmapsForBranchSlug("auth-login", {"done", "also"}, {}).matches.size(), 2u);

  // The tokens of "nothing-here" are nothing and here, and neither is in any name, so nothing
  // matches while seen still lists every name.
  RoadmapSlugMatch any = BranchSlugMatchesRoadmap("nothing-here", {"wip"}, {"done"});
  EXPECT_FALSE(any.matched);
  EXPECT_EQ(any.seen, allSeen);
  // An empty first list is allowed; the done folder alone supplies the match.
  EXPECT_TRUE(BranchSlugMatchesRoadmap("auth-login", {}, {"done"}).matched);
}

TEST(BranchMessages, Texts) {
  // Five unsorted names: the message sorts them, shows three and counts the other two.
  const std::vector<std::string> five = {"e.md", "b.md", "d.md", "a.md", "c.md"};
  EXPECT_EQ(BranchNoMatchingRoadmapMessageForExisting("feat/x", five),
            "branch \"feat/x\" has no matching roadmap in wip/, blocked/ nor done/ (found: a.md, "
            "b.md, c.md, e mais 2) — include the branch slug in the roadmap filename or set "
            "VORLANE_BRANCH explicitly in CI");
  // Quote escapes the embedded quotes, and an empty done list adds no hint line.
  EXPECT_EQ(BranchNoMatchingRoadmapMessageForCreation("fix/\"q\"", {"b.md", "a.md"}, {}),
            "branch \"fix/\\\"q\\\"\" has no matching roadmap in wip/ (found: a.md, b.md) — "
            "include the branch slug in the roadmap filename or set VORLANE_BRANCH explicitly in "
            "CI");
  EXPECT_EQ(doneMatchesHint({}), "");
  const std::string hint =
      "(similar names in done/ — concluded roadmaps do not govern a new branch: a.md, b.md, "
      "c.md, e mais 1. Only if this branch reopens one of them: vorlane roadmap move <name> wip)";
  // Four names leave one unshown, hence "e mais 1".
  EXPECT_EQ(doneMatchesHint({"d.md", "c.md", "b.md", "a.md"}), hint);
  // The hint follows the message after one newline, and the available and done names are listed
  // independently.
  EXPECT_EQ(BranchNoMatchingRoadmapMessageForCreation("feat/x", {"z.md"},
                                                      {"d.md", "c.md", "b.md", "a.md"}),
            "branch \"feat/x\" has no matching roadmap in wip/ (found: z.md) — include the branch "
            "slug in the roadmap filename or set VORLANE_BRANCH explicitly in CI\n" +
                hint);

  // The default configuration yields the plain creation lines.
  config::ProjectConfig flat = config::DefaultConfig();
  EXPECT_EQ(BranchGovernanceOrientationForExisting("feat/x", flat),
            "branch \"feat/x\" is a feat/fix/refactor branch but no roadmap is in wip/, blocked/ "
            "nor done/ — create governance artifacts first:\n  vorlane req new \"title\"\n  "
            "vorlane roadmap new \"title\"\n  vorlane roadmap move <name> wip");
  config::ProjectConfig agents = flat;
  // With by_agent namespacing, the creation lines gain --agent and name the declared agents, as
  // the expected text shows.
  agents.RoadmapNamespacing = "by_agent";
  agents.Agents = {"alice", "bob"};
  EXPECT_EQ(BranchGovernanceOrientationForCreation("feat/x", {"a.md"}, agents),
            "branch \"feat/x\" is a feat/fix/refactor branch but no roadmap is in wip/ — create "
            "governance artifacts first:\n  vorlane req new --agent <agent> \"title\"  # agents: "
            "alice, bob\n  vorlane roadmap new --agent <agent> \"title\"\n  vorlane roadmap move "
            "<name> wip\n(similar names in done/ — concluded roadmaps do not govern a new branch: "
            "a.md. Only if this branch reopens one of them: vorlane roadmap move <name> wip)");
}

TEST(BranchTypes, OnlyFeatFixRefactor) {
  for (const char* b : {"feat/x", "fix/x", "refactor/x"}) EXPECT_TRUE(isGovernedBranch(b)) << b;
  // Matching needs the exact lowercase prefix with its slash, so feature/, Feat/ and a bare feat
  // all fail.
  for (const char* b : {"chore/x", "docs/x", "feature/x", "Feat/x", "feat", "main", ""})
    EXPECT_FALSE(isGovernedBranch(b)) << b;
}

// Sets or clears environment variables for the lifetime of the object.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value, so repeated Sets still restore the state
    // from before the test touched it.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // nullopt records that the variable was unset, so the destructor removes it instead of
      // setting it to empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    // Old values are set back and variables that were unset before are removed.
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class ShipGovernanceTest : public project::ProjectDirTest {
 protected:
  void SetUp() override {
    project::ProjectDirTest::SetUp();
    // Clears the CI branch variables so the values of the machine running the tests cannot name
    // the branch; env_ puts them back after the test.
    for (const char* v : {"GITHUB_HEAD_REF", "CI_COMMIT_REF_NAME", "GITHUB_REF_NAME"})
      env_.Set(v, nullptr);
  }
  ScopedEnv env_;
};

// The project directory lies outside any repository, so only VORLANE_BRANCH
// names the branch. The configuration is the default one.
TEST_F(ShipGovernanceTest, CountsEveryFindingOfBothRules) {
  // main is not governed and no wip roadmap exists yet, so both rules find nothing and the gate
  // returns none.
  env_.Set("VORLANE_BRANCH", "main");
  EXPECT_EQ(CheckShipGovernance(config::DefaultConfig()), std::nullopt);

  // A wip roadmap with no REQ line gives one wip_has_req finding and, for main, no branch finding.
  Write("docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md", "# no REQ link\n");
  Findings wipReq = validateWIPHasREQ(config::DefaultConfig()).value_or(Findings{});
  ASSERT_EQ(wipReq.size(), 1u);
  std::optional<GovernanceViolation> v = CheckShipGovernance(config::DefaultConfig());
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Missing, wipReq);
  EXPECT_TRUE(v->Warnings.empty());

  // A feature branch without a match: its violation comes first.
  env_.Set("VORLANE_BRANCH", " feat/billing ");
  v = CheckShipGovernance(config::DefaultConfig());
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->Missing.size(), 2u);
  EXPECT_EQ(v->Missing[0], BranchNoMatchingRoadmapMessageForExisting(
                               "feat/billing", {"ROADMAP-2026-01-15-auth-login.md"}));
  EXPECT_EQ(v->Missing[1], wipReq[0]);

  // Warnings alone also stop a ship: a match only in done, with no origin
  // to check it against.
  Write("docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md",
        "REQ: docs/req/REQ-2026-01-15-auth-login.md\n");
  Write("docs/roadmaps/done/ROADMAP-2026-01-10-billing.md", "done\n");
  v = CheckShipGovernance(config::DefaultConfig());
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->Missing.empty());
  EXPECT_EQ(v->Warnings,
            Findings{"branch_done_scope_unverifiable: cannot verify done/ scope — no resolvable "
                     "origin ref; accepting match in done/ with degraded confidence"});

  // auth-login matches the wip roadmap directly, so no violation or warning is left and the gate
  // returns none.
  env_.Set("VORLANE_BRANCH", "feat/auth-login");
  EXPECT_EQ(CheckShipGovernance(config::DefaultConfig()), std::nullopt);
}

}  // namespace
}  // namespace vorlane::validator
