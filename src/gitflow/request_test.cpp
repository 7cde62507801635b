/*
 * Unit tests for the request helpers. They drive the helpers through FakeGit, which answers the
 * git commands registered with Ok or Fail, and through string streams that capture the advisory
 * output.
 */
#include "gitflow/request.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gitflow/fakegit.h"

namespace vorlane::gitflow {
namespace {

TEST(Request, Body) {
  // Both no messages and a single message give the short form, so the single message's body does
  // not appear.
  EXPECT_EQ(buildPRBody("feat/x", {}), "Branch: feat/x\n\nCreated by vorlane ship.");
  EXPECT_EQ(buildPRBody("feat/x", {"feat: one\n\nwhy"}),
            "Branch: feat/x\n\nCreated by vorlane ship.");
  // With two messages, both subjects are listed, and only the message with a body gets a Detalhes
  // entry.
  EXPECT_EQ(buildPRBody("feat/x", {"feat: add x\n\nWhy x is needed", "fix: typo"}),
            "## Commits\n\n- feat: add x\n- fix: typo\n\n## Detalhes\n\n**feat: add x**\n\nWhy x "
            "is needed\n\n---\nBranch: feat/x\n");
  // A blank subject drops its whole message. A subject whose body is only whitespace gets no
  // detail, so no Detalhes section is printed.
  EXPECT_EQ(buildPRBody("b", {"a", "  \nonly a body", "c\n   \n"}),
            "## Commits\n\n- a\n- c\n\n---\nBranch: b\n");
}

TEST(Request, CommitsAndBaseBranch) {
  testing::FakeGit git;
  // The separators split three records. The middle record holds only whitespace and is dropped,
  // and the other two lose their trailing newlines.
  git.Ok("log trunk..HEAD --no-merges --format=%B\x1e",
         "feat: two\n\nbody\n\n\x1e\n\n  \n\x1e\nfix: one\n\x1e");
  EXPECT_EQ(gitCommitsSince("trunk", git.Exec()),
            (std::vector<std::string>{"feat: two\n\nbody", "fix: one"}));
  EXPECT_TRUE(gitCommitsSince("main", git.Exec()).empty());  // git failed

  struct Case {
    const char* out;
    bool ok;
    const char* want;
  };
  // The cases cover a normal origin HEAD, a bare prefix with no branch, another remote and a
  // failing symbolic-ref. All but the first fall back to main.
  for (const Case& c : std::vector<Case>{{"refs/remotes/origin/trunk", true, "trunk"},
                                         {"refs/remotes/origin/", true, "main"},
                                         {"refs/remotes/upstream/dev", true, "main"},
                                         {"", false, "main"}}) {
    testing::FakeGit g;
    if (c.ok) g.Ok("symbolic-ref refs/remotes/origin/HEAD", c.out);
    EXPECT_EQ(defaultBaseBranch(g.Exec()), c.want) << c.out;
  }
  EXPECT_EQ(firstLine("feat: a\n\nbody"), "feat: a");
  EXPECT_EQ(firstLine("feat: a"), "feat: a");
}

TEST(Request, PushFailure) {
  // Whitespace-only git output adds nothing to the message.
  EXPECT_EQ(pushFailure("  \n", MakeError("rejected")).message, "git push failed: rejected");
  Error e =
      pushFailure(" To origin\n ! [rejected]\n", MakeError("rejected", ErrorKind::kPermission));
  // The output is trimmed at both ends before it is appended after a newline.
  EXPECT_EQ(e.message, "git push failed: rejected\nTo origin\n ! [rejected]");
  EXPECT_TRUE(e.Is(ErrorKind::kPermission));
}

// The advisory skips symbolic entries, other remotes and the branch being
// pushed, and warns only for work still pending.
TEST(Request, SquashMergeAdvisory) {
  using namespace std::string_literals;
  testing::FakeGit git;
  git.Ok("branch -r --no-merged origin/main",
         "  origin/HEAD -> origin/main\n  origin/feat/cur\n  origin/feat/left\n"
         "  origin/feat/done\n  upstream/feat/left\n");
  // The origin URL lookup fails and no gh client is passed, so each branch is decided by the
  // merge-base and diff calls registered below.
  git.Fail("remote get-url origin", "no origin");
  for (const char* b : {"feat/left", "feat/done"}) {
    const std::string ref = "origin/"s + b;
    git.Ok("merge-base origin/main " + ref, "base");
    git.Ok("diff --name-only -z base " + ref, "a.c\0"s);
  }
  // a.c still differs between origin/main and feat/left, so that branch counts as pending. For
  // feat/done the diff is empty, so it gets no warning.
  git.Ok("--literal-pathspecs diff --name-only -z origin/main origin/feat/left -- a.c", "a.c\0"s);
  git.Ok("--literal-pathspecs diff --name-only -z origin/main origin/feat/done -- a.c", "");
  std::ostringstream out;
  detectPendingSquashMerges("feat/cur", git.Exec(), nullptr, out);
  EXPECT_EQ(out.str(),
            "Warning: branch \"feat/left\" appears to have unmerged changes vs origin/main.\n");
  // No git call may name the branch being pushed.
  for (const std::string& call : git.calls) EXPECT_EQ(call.find("feat/cur"), std::string::npos);

  testing::FakeGit quiet;
  quiet.Ok("branch -r --no-merged origin/main", "  \n");
  std::ostringstream none;
  detectPendingSquashMerges("feat/cur", quiet.Exec(), nullptr, none);
  EXPECT_EQ(none.str(), "");
  // A blank listing returns before the request query, so the listing is the only git call made.
  EXPECT_EQ(quiet.calls.size(), 1u);
}

}  // namespace
}  // namespace vorlane::gitflow
