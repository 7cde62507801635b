#include "gitflow/ship.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gitflow/fakegit.h"
#include "gitflow/heuristic.h"

namespace vorlane::gitflow {
namespace {

TEST(Ship, StagedPathsAndDocOnly) {
  EXPECT_EQ(splitNonEmptyLines("  \n a.md \n\n b/c.txt\n"),
            (std::vector<std::string>{"a.md", "b/c.txt"}));
  EXPECT_TRUE(splitNonEmptyLines(" \n ").empty());
  EXPECT_TRUE(allDocOnly({"docs/a.txt", "vault/n.txt", "README.md"}));
  EXPECT_FALSE(allDocOnly({"docs/a.md", "src/x.c"}));
  EXPECT_FALSE(allDocOnly({}));
}

// The governance gate as push words it: warnings alone let the run go on,
// a missing artifact stops it before anything is written.
TEST(Ship, PushGovernanceGate) {
  struct Case {
    const char* name;
    validator::GovernanceViolation v;
    std::string out;
    std::string err;  // "" when the push goes on
  };
  const std::vector<Case> cases = {
      {"warnings only",
       {{}, {"w1", "w2"}},
       "Branch: fix/x\nGovernance: degraded: w1\nGovernance: degraded: w2\n"
       "[dry-run] git fetch origin --prune\n[dry-run] git push -u origin fix/x\n",
       ""},
      {"missing artifacts",
       {{"m1", "m2"}, {"w1"}},
       "Branch: fix/x\nGovernance: degraded: w1\n\nGovernance check failed:\n  m1\n  m2\n\nCreate "
       "the required artifacts before running push:\n  vorlane req new \"title\"\n  vorlane "
       "roadmap new \"title\"\n  vorlane roadmap move <name> wip\n\nNote: this governance check "
       "is a hard gate — it is not affected by lenient\nmode or per-rule severity configured in "
       "vorlane.yaml. If 'vorlane validate'\npasses but 'vorlane push' aborts here, you likely "
       "have lenient mode\nconfigured — push always requires REQ + roadmap in wip/.\n",
       "governance check failed: 2 violation(s)"},
  };
  for (const Case& c : cases) {
    testing::FakeGit git;
    git.Ok("symbolic-ref --short HEAD", "fix/x\n");
    std::ostringstream out;
    ShipDeps deps;
    deps.git = git.Exec();
    deps.cfg = config::DefaultConfig();
    deps.out = &out;
    deps.checkGovernance = [&c] { return std::optional<validator::GovernanceViolation>(c.v); };
    Status s = runPush(true, false, deps);
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(s.ok() ? "" : s.error().message, c.err) << c.name;
    for (const std::string& call : git.calls) {
      EXPECT_FALSE(call.starts_with("push")) << c.name;
      EXPECT_FALSE(call.starts_with("fetch")) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorlane::gitflow
