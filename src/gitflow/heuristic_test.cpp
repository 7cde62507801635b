/*
 * Tests of the content heuristic, driven by FakeGit. Each git question is answered from a table
 * keyed on its joined arguments, and any question without an answer fails. The tests cover the
 * doc/config path classification, NUL splitting, and each early exit of evaluateBranchIntegration
 * with its exact reason. They also cover the rule that docs still differing in every touched file
 * count as pending work.
 */
#include "gitflow/heuristic.h"

#include <gtest/gtest.h>

#include "gitflow/fakegit.h"

namespace vorlane::gitflow {
namespace {

TEST(Heuristic, DocOrConfigPaths) {
  struct Case {
    const char* path;
    bool want;
  };
  // Matching is case-sensitive and anchored: docs/ and vault/ only as leading prefixes, names only
  // as the whole base name.
  for (const Case& c : std::vector<Case>{{"docs/x.go", true},
                                         {"vault/notes/a.txt", true},
                                         {"src/README.md", true},
                                         {"config/app.yaml", true},
                                         {"a/b.yml", true},
                                         {"package.json", true},
                                         {"pyproject.toml", true},
                                         {"setup.cfg", true},
                                         {"x.ini", true},
                                         {"src/LICENSE", true},
                                         {".gitignore", true},
                                         {"sub/.editorconfig", true},
                                         {"sub/vorlane.yaml", true},
                                         {"LICENSE.txt", false},
                                         {"Docs/x.go", false},
                                         {"mydocs/x.go", false},
                                         {"README.MD", false},
                                         {"src/main.cpp", false}})
    EXPECT_EQ(isDocOrConfigPath(c.path), c.want) << c.path;
}

TEST(Heuristic, SplitNulPaths) {
  using namespace std::string_literals;
  EXPECT_EQ(splitNulPaths("b\0a\0\0 c\0"s), (std::vector<std::string>{" c", "a", "b"}));
  EXPECT_TRUE(splitNulPaths("").empty());
}

TEST(Heuristic, GitFailuresAreKeptWithTheirReason) {
  using namespace std::string_literals;
  {
    testing::FakeGit git;
    // The merge-base call succeeds but prints nothing, which counts as having no merge base.
    git.Ok("merge-base origin/main b", "");
    BranchDecision d = evaluateBranchIntegration("b", git.Exec());
    EXPECT_EQ(d.code, "no_merge_base");
    EXPECT_EQ(d.reason, "no merge-base with origin/main — refusing (unrelated history or bad ref)");
  }
  {
    testing::FakeGit git;
    git.Ok("merge-base origin/main b", "abc");
    git.Fail("diff --name-only -z abc b", "fatal: bad object");
    BranchDecision d = evaluateBranchIntegration("b", git.Exec());
    EXPECT_EQ(d.code, "eval_error");
    EXPECT_EQ(d.reason, "git diff --name-only -z abc b failed: fatal: bad object");
    // An evaluation error maps to "keep", so a branch is never deleted because git failed.
    EXPECT_EQ(actionFor(d.code), "keep");
  }
  {
    testing::FakeGit git;
    git.Ok("merge-base origin/main b", "abc");
    // The touched files arrive unsorted but are sorted, so the follow-up diff lists them as "x y".
    git.Ok("diff --name-only -z abc b", "y\0x\0"s);
    // The key includes --literal-pathspecs and "--", so this failure is only hit when the exact
    // argument list is built.
    git.Fail("--literal-pathspecs diff --name-only -z origin/main b -- x y", "boom");
    BranchDecision d = evaluateBranchIntegration("b", git.Exec());
    EXPECT_EQ(d.code, "eval_error");
    EXPECT_EQ(d.reason, "git diff --name-only -z origin/main b -- <touched> failed: boom");
    // The touched files survive the failure, sorted, while pending stays empty.
    EXPECT_EQ(d.touched, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(d.pending.empty());
  }
}

// Every touched file still differing is pending work even when all are
// documentation.
TEST(Heuristic, AllTouchedDocsStillDifferingIsPending) {
  using namespace std::string_literals;
  testing::FakeGit git;
  git.Ok("merge-base origin/main b", "abc");
  // Both touched files are doc or config, and both still differ from origin/main below.
  git.Ok("diff --name-only -z abc b", "docs/a.md\0vorlane.yaml\0"s);
  git.Ok("--literal-pathspecs diff --name-only -z origin/main b -- docs/a.md vorlane.yaml",
         "docs/a.md\0vorlane.yaml\0"s);
  BranchDecision d = evaluateBranchIntegration("b", git.Exec());
  EXPECT_EQ(d.code, "pending_work");
  EXPECT_EQ(d.reason, "pending work vs origin/main: docs/a.md, vorlane.yaml");
  // Pending equals touched, so the strict-subset condition for review fails.
  EXPECT_EQ(d.pending, d.touched);
}

}  // namespace
}  // namespace vorlane::gitflow
