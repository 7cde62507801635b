// `branch new` end to end: the gate on a real project, git's own output and
// status passed through, and the written branch link.
#include <gtest/gtest.h>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

TEST(BranchNewCommand, CreatesGovernedBranchAndLinksIt) {
  TempProject p;
  p.GitInit();
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md", "x\n");
  p.CommitAll("init");
  RunResult r = p.Run({"branch", "new", "feat/Auth-Login"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Switched to a new branch 'feat/Auth-Login'\n");
  EXPECT_EQ(p.Git({"symbolic-ref", "--short", "HEAD"}), "feat/Auth-Login\n");
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-branch-links.json"),
            "{\n  \"version\": 1,\n  \"links\": {\n    \"feat/Auth-Login\": "
            "\"ROADMAP-2026-01-15-auth-login.md\"\n  }\n}\n");

  // The same name again: git refuses, and its status is ours.
  p.Git({"checkout", "-q", "main"});
  RunResult again = p.Run({"branch", "new", "feat/Auth-Login"});
  EXPECT_EQ(again.status, 128);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "fatal: a branch named 'feat/Auth-Login' already exists\n");
}

TEST(BranchNewCommand, GateAndHousekeeping) {
  TempProject p;
  p.GitInit();
  p.Write("docs/roadmaps/wip/.keep", "");
  p.CommitAll("init");
  // A configuration that cannot be read does not matter to chore and docs,
  // which never look at roadmaps.
  p.Write("vorlane.yaml", "roadmap_dir: [\n");
  RunResult chore = p.Run({"branch", "new", "chore/tidy"});
  EXPECT_EQ(chore.status, 0) << chore.err;
  EXPECT_FALSE(p.Exists("docs/roadmaps/.vorlane-branch-links.json"));
  RunResult bad = p.Run({"branch", "new", "feat/x"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("YAML malformado"), std::string::npos) << bad.err;

  p.Write("vorlane.yaml", "");
  const std::string orientation =
      "branch \"feat/login\" is a feat/fix/refactor branch but no roadmap is in wip/ — create "
      "governance artifacts first:\n  vorlane req new \"title\"\n  vorlane roadmap new "
      "\"title\"\n  vorlane roadmap move <name> wip\n";
  for (bool dry : {false, true}) {
    std::vector<std::string> args = {"branch", "new", "feat/login"};
    if (dry) args.push_back("--dry-run");
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (dry ? "[dry-run] would block: " : "") + orientation);
    EXPECT_EQ(r.err, "blocked: no matching roadmap in wip/ for \"feat/login\"\n");
  }
  RunResult dry = p.Run({"branch", "new", "docs/readme", "--dry-run"});
  EXPECT_EQ(dry.out,
            "[dry-run] would create branch \"docs/readme\" (git checkout -b docs/readme)\n");
  EXPECT_EQ(dry.status, 0);
  RunResult spec = p.Run({"branch", "new", "feature/x"});
  EXPECT_EQ(spec.err,
            "invalid branch type \"feature\" — must be one of feat, fix, refactor, chore, docs\n");
  EXPECT_EQ(spec.status, 1);
}

}  // namespace
}  // namespace vorlane::testing
