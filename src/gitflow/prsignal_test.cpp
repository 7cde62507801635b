#include "gitflow/prsignal.h"

#include <gtest/gtest.h>

#include "gitflow/fakegit.h"

namespace vorlane::gitflow {
namespace {

TEST(PRSignal, HostAndRepositoryOfRemoteURLs) {
  struct Case {
    const char* url;
    const char* host;
    const char* repo;
  };
  for (const Case& c : std::vector<Case>{
           {"git@github.com:acme/widgets.git", "github.com", "acme/widgets"},
           {"  https://github.com/acme/widgets\n", "github.com", "acme/widgets"},
           {"https://user:token@GitHub.COM/acme/widgets.git", "github.com", "acme/widgets"},
           {"ssh://git@github.com:2222/acme/widgets.git", "github.com", "acme/widgets"},
           {"http://host/acme/widgets/extra/parts", "host", "acme/widgets"},
           {"git@github.com:acme/widgets.git.git", "github.com", "acme/widgets.git"},
           {"git@github.com/acme/widgets", "", ""},
           {"https://github.com", "", ""},
           {"https://github.com/acme", "", ""},
           {"https://github.com//widgets", "", ""},
           {"/srv/git/origin.git", "", ""},
           {"file:///srv/git/origin.git", "", ""},
       }) {
    HostOwnerRepo got = parseHostOwnerRepo(c.url);
    EXPECT_EQ(got.host, c.host) << c.url;
    EXPECT_EQ(got.ownerRepo, c.repo) << c.url;
  }
}

ForgePR Merged(int64_t n, const std::string& oid) {
  ForgePR pr;
  pr.number = n;
  pr.state = "MERGED";
  pr.headRefName = "feat/x";
  pr.headRefOid = oid;
  pr.baseRefName = "main";
  return pr;
}

// Merged requests: the strongest finding wins, the first request for equal
// strength, and git failures lower it to head-absent.
TEST(PRSignal, MergedRequestsKeepTheStrongestFinding) {
  testing::FakeGit git;
  git.Ok("rev-parse feat/x", "tip\n");
  for (const char* oid : {"gone", "weird", "div1", "div2"})
    git.Ok(std::string("cat-file -e ") + oid + "^{commit}");
  git.Fail("cat-file -e gone^{commit}", "fatal: not a valid object");
  git.Fail("merge-base --is-ancestor tip weird", "fatal: broken");
  for (const char* oid : {"div1", "div2"}) {
    git.Fail(std::string("merge-base --is-ancestor tip ") + oid,
             std::string("git merge-base --is-ancestor tip ") + oid + " exited with 1");
    git.Fail(std::string("merge-base --is-ancestor ") + oid + " tip",
             std::string("git merge-base --is-ancestor ") + oid + " tip exited with 1");
  }
  PRSnapshot prs = {Merged(1, "gone"), Merged(2, "weird"), Merged(3, "div1"), Merged(4, "div2")};
  BranchDecision d = evaluateBranchWithForge("feat/x", "feat/x", "", prs, git.Exec());
  EXPECT_EQ(d.code, "diverged_from_merged_pr");
  EXPECT_EQ(d.reason, "diverged from the merged PR #3");

  PRSnapshot absent_only = {Merged(1, "gone"), Merged(2, "weird")};
  d = evaluateBranchWithForge("feat/x", "feat/x", "", absent_only, git.Exec());
  EXPECT_EQ(d.code, "merged_head_absent");
  EXPECT_EQ(d.reason, "merged PR #1: head commit not available locally — review before deleting");
  EXPECT_EQ(actionFor(d.code), "review");
}

// A tip that cannot be read skips the merged requests: a closed request
// decides, else the branch's upstream.
TEST(PRSignal, UnreadableTipFallsThrough) {
  testing::FakeGit git;
  ForgePR closed = Merged(9, "x");
  closed.state = "CLOSED";
  BranchDecision d = evaluateBranchWithForge("feat/x", "feat/x", "",
                                             PRSnapshot{Merged(1, "a"), closed}, git.Exec());
  EXPECT_EQ(d.code, "closed_pr");
  EXPECT_EQ(d.reason, "PR closed without merge #9");
  d = evaluateBranchWithForge("feat/x", "feat/x", "", PRSnapshot{Merged(1, "a")}, git.Exec());
  EXPECT_EQ(d.code, "no_pr_never_pushed");
}

TEST(PRSignal, QueryCauses) {
  testing::FakeGit git;
  EXPECT_EQ(queryForgePRs(git.Exec(), nullptr).cause, "gh is not available");
  forge::GhExec gh = [](const std::vector<std::string>&) { return forge::ExecResult{"[]", {}}; };
  git.Fail("remote get-url origin", "error: No such remote 'origin'");
  EXPECT_EQ(queryForgePRs(git.Exec(), &gh).cause,
            "could not read git remote get-url origin: error: No such remote 'origin'");
  git.Ok("remote get-url origin", "git@github.com:acme/w.git");
  PRQuery q = queryForgePRs(git.Exec(), &gh);
  ASSERT_TRUE(q.snapshot.has_value());
  EXPECT_TRUE(q.snapshot->empty());
  EXPECT_EQ(q.cause, "");
}

}  // namespace
}  // namespace vorlane::gitflow
