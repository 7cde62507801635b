// `branch prune` end to end against a real local bare origin: the content
// heuristic, the never-pruned branches, dry run and --apply, and the
// pull-request signal of a fake gh on a github.com origin.
#include <gtest/gtest.h>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

// Commits `files` on a new branch `name` made from main, then returns to main.
void BranchWith(const TempProject& p, const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& files) {
  // The branch is cut from main by name, so each helper branch starts at main's current tip
  // whatever is checked out. Returning to main lets the next call, and the later commits on main,
  // start from main.
  p.Git({"checkout", "-q", "-b", name, "main"});
  for (const auto& [rel, content] : files) p.Write(rel, content);
  p.CommitAll(name);
  p.Git({"checkout", "-q", "main"});
}

// Builds one report row the way prune prints it: two spaces, the branch padded to 30 columns, the
// action padded to 7, then the reason. Longer names are not cut, so they push the action right.
// Example: Line("main","keep",r) gives two spaces, "main" plus 26 spaces, a space, "keep" plus 3
// spaces, a space, then r.
std::string Line(const std::string& branch, const std::string& action, const std::string& reason) {
  std::string b = branch, a = action;
  if (b.size() < 30) b.resize(30, ' ');
  if (a.size() < 7) a.resize(7, ' ');
  return "  " + b + " " + a + " " + reason + "\n";
}

bool HasBranch(const TempProject& p, const std::string& name) {
  // With -q and --verify, rev-parse fails quietly when the ref is missing, so the exit status
  // alone answers the question. The refs/heads/ prefix keeps a tag or remote ref of the same name
  // from counting.
  return p.Exec({"git", "rev-parse", "-q", "--verify", "refs/heads/" + name}).status == 0;
}

// The expected note when origin is a local bare path: that URL does not parse as a forge remote,
// so the pull-request lookup is skipped. The trailing blank line separates the note from the
// report header.
std::string NoForge(const std::string& bare) {
  return "Note: forge PR signal not available — using content heuristic only. Cause: could not "
         "parse origin remote URL \"" +
         bare + "\"; forge PR lookup skipped (D2, ADR-2026-10-03)\n\n";
}

TEST(BranchPruneCommand, ContentHeuristicAndApply) {
  TempProject p;
  // The returned path of the bare origin appears verbatim in the expected note.
  const std::string bare = InitWithOrigin(p);
  p.Write("README.md", "readme\n");
  p.Write("b.txt", "b\n");
  p.CommitAll("base files");
  p.Git({"push", "-q", "origin", "main"});

  // Squash-merged: main got the same change in one commit, then moved on.
  BranchWith(p, "squashed", {{"a.txt", "a2\n"}, {"s.txt", "s\n"}});
  // Created from main and never changed.
  p.Git({"branch", "nothing", "main"});
  // A change and its revert: no difference left, but two commits of its own.
  BranchWith(p, "reverted", {{"a.txt", "changed\n"}});
  // The revert brings the tree back to what main had, but it leaves two commits of the branch's
  // own that are not on origin/main. The heuristic still proposes deletion, and git branch -d
  // refuses it later.
  p.Git({"checkout", "-q", "reverted"});
  p.Git({"revert", "--no-edit", "HEAD"});
  p.Git({"checkout", "-q", "main"});
  // README differs while the code file is upstream: review.
  BranchWith(p, "docs-left", {{"README.md", "mine\n"}, {"b.txt", "b2\n"}});
  // Only README touched: pending work, not housekeeping.
  BranchWith(p, "readme-only", {{"README.md", "only\n"}});
  // Files git would read as patterns: they must count as themselves.
  BranchWith(p, "magic", {{":(attr:x)y", "m\n"}, {" lead.txt", "l\n"}});
  // Checked out in a worktree, and a name longer than the column.
  BranchWith(p, "in-worktree", {{"w.txt", "w\n"}});
  // A branch checked out in another worktree is kept whatever its content says.
  p.Git({"worktree", "add", "-q", p.root() + "/wt", "in-worktree"});
  // Its only change, a.txt = "a2", is the content that main's squash commit will carry.
  BranchWith(p, "feat/a-branch-name-longer-than-thirty", {{"a.txt", "a2\n"}});

  // One commit on main reproduces all of squashed's files and docs-left's b.txt, but not
  // docs-left's README. A second commit then moves main past it. A match must therefore come from
  // comparing the touched files' content, not from the tips or whole trees being equal.
  p.Write("a.txt", "a2\n");
  p.Write("s.txt", "s\n");
  p.Write("b.txt", "b2\n");
  p.CommitAll("squash of squashed and docs-left");
  p.Write("later.txt", "later\n");
  p.CommitAll("main moves on");
  p.Git({"push", "-q", "origin", "main"});
  // "current" becomes the checked-out branch and is one of the 10 evaluated. Listed: current,
  // docs-left, the long feat name, in-worktree, magic, main, nothing, readme-only, reverted,
  // squashed.
  p.Git({"checkout", "-q", "-b", "current"});

  // Rows come in byte order of branch name, so "magic" precedes "main". In magic's pending list, "
  // lead.txt" sorts before ":(attr:x)y" because a space is below ':'. Its leading space produces
  // the double space after the colon.
  const std::string report =
      NoForge(bare) +
      "vorlane branch prune — evaluating 10 local branch(es) against origin/main\n\n" +
      Line("current", "keep", "current branch — never pruned") +
      Line("docs-left", "review",
           "only doc/config files diverge from origin/main (README.md) — probable housekeeping, "
           "confirm and delete manually") +
      Line("feat/a-branch-name-longer-than-thirty", "delete",
           "squash-merged into origin/main — content identical in touched files, safe to delete") +
      Line("in-worktree", "keep", "checked out in another worktree — never pruned") +
      Line("magic", "keep", "pending work vs origin/main:  lead.txt, :(attr:x)y") +
      Line("main", "keep", "default branch — never pruned") +
      Line("nothing", "delete", "no own work relative to origin/main — safe to delete") +
      Line("readme-only", "keep", "pending work vs origin/main: README.md") +
      Line("reverted", "delete", "no own work relative to origin/main — safe to delete") +
      Line("squashed", "delete",
           "squash-merged into origin/main — content identical in touched files, safe to delete") +
      "\n1 branch(es) need manual review (never auto-deleted): docs-left\n";

  // Without --apply the command only reports: the deletion list goes to stdout, the exit status is
  // 0, and the branches remain.
  RunResult dry = p.Run({"branch", "prune"});
  EXPECT_EQ(dry.out, report +
                         "[dry-run] would delete 4 branch(es): "
                         "feat/a-branch-name-longer-than-thirty, nothing, reverted, squashed. "
                         "Rerun with --apply to delete.\n");
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(dry.status, 0);
  EXPECT_TRUE(HasBranch(p, "squashed"));

  RunResult apply = p.Run({"branch", "prune", "--apply"});
  EXPECT_EQ(apply.status, 0) << apply.err;
  // ASSERT stops the test here, so the substr below never runs on output that lacks the report.
  // The report part of --apply is byte-identical to the dry run.
  ASSERT_EQ(apply.out.substr(0, report.size()), report);
  const std::string tail = apply.out.substr(report.size());
  // The revert's commits are not on origin/main: git's own check stands and
  // they survive.
  EXPECT_TRUE(
      tail.starts_with("failed to delete reverted: error: The branch 'reverted' is not "
                       "fully merged."))
      << tail;
  // The count is 3, not 4, because reverted's deletion failed. The names stay in sorted order.
  EXPECT_TRUE(
      tail.ends_with("deleted 3 branch(es): feat/a-branch-name-longer-than-thirty, "
                     "nothing, squashed\n"))
      << tail;
  EXPECT_TRUE(HasBranch(p, "reverted"));
  for (const char* gone : {"squashed", "nothing", "feat/a-branch-name-longer-than-thirty"})
    EXPECT_FALSE(HasBranch(p, gone)) << gone;
  for (const char* kept : {"docs-left", "readme-only", "magic", "in-worktree", "current", "main"})
    EXPECT_TRUE(HasBranch(p, kept)) << kept;
}

// This project has no origin remote, so the fetch warning is followed by a refusal to evaluate
// anything, even with --apply.
TEST(BranchPruneCommand, RefusesWithoutOriginMain) {
  TempProject p;
  p.GitInit();
  p.CommitAll("init");
  RunResult r = p.Run({"branch", "prune", "--apply"});
  EXPECT_EQ(r.out,
            "Warning: could not fetch origin (offline, no remote, or fetch failed) — evaluating "
            "with possibly stale data; a branch merged upstream since the last fetch may still be "
            "reported as pending.\n"
            "vorlane branch prune: origin/main not found — offline, no remote configured, or "
            "never fetched. Refusing to evaluate any branch; nothing deleted.\n");
  EXPECT_EQ(r.err, "branch prune: origin/main not resolvable\n");
  EXPECT_EQ(r.status, 1);
}

// The pull requests of a github.com origin decide first. Origin's refs are
// fetched from the bare before its URL moves to github.com; fetches then
// fail at once.
TEST(BranchPruneCommand, PullRequestSignal) {
  TempProject p;
  InitWithOrigin(p);
  BranchWith(p, "open-and-merged", {{"o.txt", "o\n"}});
  BranchWith(p, "merged", {{"m.txt", "m\n"}});
  BranchWith(p, "two-merged", {{"t.txt", "t\n"}});
  BranchWith(p, "went-on", {{"g.txt", "g\n"}});
  BranchWith(p, "closed", {{"c.txt", "c\n"}});
  BranchWith(p, "other-base", {{"x.txt", "x\n"}});
  BranchWith(p, "pushed", {{"p.txt", "p\n"}});
  // Pushed with upstream tracking. Its only PR, #9, targets release, so the heuristic decides and
  // finds p.txt pending.
  p.Git({"push", "-q", "-u", "origin", "pushed"});
  BranchWith(p, "fork-only", {{"f.txt", "f\n"}});
  // With no commits of its own the heuristic alone would delete this branch. With the signal on,
  // having no push and no PR keeps it.
  p.Git({"branch", "never-pushed", "main"});
  // Strips the newline that rev-parse prints after the hash.
  auto tip = [&](const std::string& b) {
    std::string s = p.Git({"rev-parse", b});
    return s.substr(0, s.size() - 1);
  };
  // The tip before the extra commit: merged PR #6 records it, so the branch's later commit yields
  // "commits after the merged PR".
  const std::string went_on_head = tip("went-on");
  p.Git({"checkout", "-q", "went-on"});
  p.Write("g2.txt", "more\n");
  p.CommitAll("after the merge");
  p.Git({"checkout", "-q", "main"});
  // A mixed-case host and a port still parse as github.com with repository acme/widgets, as the
  // logged --repo shows.
  p.Git({"remote", "set-url", "origin", "ssh://git@GitHub.com:2222/acme/widgets.git"});

  auto pr = [](int n, const std::string& state, const std::string& head, const std::string& oid,
               const std::string& base = "main", bool fork = false) {
    return "{\"number\":" + std::to_string(n) + ",\"state\":\"" + state + "\",\"headRefName\":\"" +
           head + "\",\"headRefOid\":\"" + oid + "\",\"baseRefName\":\"" + base +
           "\",\"isCrossRepository\":" + (fork ? "true" : "false") +
           ",\"headRepositoryOwner\":{\"login\":\"acme\"}}";
  };
  // A 40-character id that matches no commit here. Merged PR #4 for two-merged carries it and does
  // not decide; #5 with the real tip does.
  const std::string absent = "0123456789012345678901234567890123456789";
  // Cases traced below. open-and-merged has merged #1 and open #2, and the open PR keeps it.
  // closed gets review. other-base (base develop) and fork-only (cross-repository) find no usable
  // PR and fall to "never pushed, no PR".
  const std::string prs =
      "[" + pr(1, "MERGED", "open-and-merged", tip("open-and-merged")) + "," +
      pr(2, "OPEN", "open-and-merged", tip("open-and-merged")) + "," +
      pr(3, "MERGED", "merged", tip("merged")) + "," + pr(4, "MERGED", "two-merged", absent) + "," +
      pr(5, "MERGED", "two-merged", tip("two-merged")) + "," +
      pr(6, "MERGED", "went-on", went_on_head) + "," + pr(7, "CLOSED", "closed", tip("closed")) +
      "," + pr(8, "MERGED", "other-base", tip("other-base"), "develop") + "," +
      pr(9, "MERGED", "pushed", tip("pushed"), "release") + "," +
      pr(10, "OPEN", "fork-only", tip("fork-only"), "main", true) + "]";
  FakeForge gh(p);
  // Any gh pr list invocation gets this array, and the command line is logged. The log check below
  // confirms exactly one call, with limit 3000 and the listed fields.
  gh.Answer("gh pr list *", prs);

  RunResult r = p.Run({"branch", "prune"}, WithFakes(gh, Offline()));
  EXPECT_EQ(r.out,
            "Warning: could not fetch origin (offline, no remote, or fetch failed) — evaluating "
            "with possibly stale data; a branch merged upstream since the last fetch may still be "
            "reported as pending.\n"
            "vorlane branch prune — evaluating 10 local branch(es) against origin/main\n\n" +
                Line("closed", "review", "PR closed without merge #7") +
                Line("fork-only", "keep", "never pushed, no PR") +
                Line("main", "keep", "default branch — never pruned") +
                Line("merged", "delete", "merged PR #3 contains this branch") +
                Line("never-pushed", "keep", "never pushed, no PR") +
                Line("open-and-merged", "keep", "open PR #2") +
                Line("other-base", "keep", "never pushed, no PR") +
                Line("pushed", "keep", "pending work vs origin/main: p.txt") +
                Line("two-merged", "delete", "merged PR #5 contains this branch") +
                Line("went-on", "keep", "commits after the merged PR #6") +
                "\n1 branch(es) need manual review (never auto-deleted): closed\n"
                "[dry-run] would delete 2 branch(es): merged, two-merged. Rerun with --apply to "
                "delete.\n")
      << r.err;
  EXPECT_EQ(gh.Log(),
            "gh pr list --repo acme/widgets --state all --limit 3000 --json "
            "number,state,headRefName,headRefOid,baseRefName,isCrossRepository,"
            "headRepositoryOwner\n");
}

// When gh cannot give a complete answer the heuristic decides alone and
// the cause is printed.
TEST(BranchPruneCommand, PullRequestSignalOff) {
  // Builds n open PRs whose head "never" matches no branch, so only the count of entries matters
  // to the outcome.
  auto many = [](int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
      s += std::string(i ? "," : "") + "{\"number\":" + std::to_string(i + 100) +
           ",\"state\":\"OPEN\",\"headRefName\":\"never\",\"headRefOid\":\"x\","
           "\"baseRefName\":\"main\",\"isCrossRepository\":false}";
    return s + "]";
  };
  struct Case {
    const char* name;
    std::string url;
    std::string answer;
    int status;
    std::string note;  // "" when the signal is on
  };
  const std::string skipped = "; forge PR lookup skipped (D2, ADR-2026-10-03)";
  // 3000 entries equal the limit and may be truncated, so the signal is dropped; 2999 stays below
  // it and is used.
  const std::vector<Case> cases = {
      {"3000 entries may be cut short", "git@github.com:acme/widgets.git", many(3000), 0,
       "gh pr list returned 3000 items (= limit 3000); response may be truncated — forge PR "
       "signal disabled for this run (A7, ADR-2026-10-03); all branches fall back to content "
       "heuristic"},
      {"2999 entries are used", "git@github.com:acme/widgets.git", many(2999), 0, ""},
      {"another host is not asked", "https://gitlab.com/acme/widgets.git", "[]", 0,
       "forge host \"gitlab.com\" is not github.com" + skipped},
      {"a failing client", "https://token@github.com/acme/widgets", "", 4,
       "gh pr list --repo acme/widgets failed: exit status 4"},
      {"an answer that is not a list", "git@github.com:acme/widgets.git", "{}", 0,
       "could not parse gh pr list output: pull request list is not a JSON array"},
  };
  for (const Case& c : cases) {
    TempProject p;
    InitWithOrigin(p);
    // A branch equal to main with no commits: the heuristic deletes it, while the PR signal keeps
    // it as never pushed. Its row therefore shows which path decided.
    p.Git({"branch", "fresh", "main"});
    p.Git({"remote", "set-url", "origin", c.url});
    FakeForge gh(p);
    gh.Answer("gh pr list *", c.answer, c.status);
    RunResult r = p.Run({"branch", "prune"}, WithFakes(gh, Offline()));
    const std::string fresh =
        c.note.empty()
            ? Line("fresh", "keep", "never pushed, no PR")
            : Line("fresh", "delete", "no own work relative to origin/main — safe to delete");
    const std::string note = c.note.empty()
                                 ? ""
                                 : "Note: forge PR signal not available — using content heuristic "
                                   "only. Cause: " +
                                       c.note + "\n\n";
    // find, not equality, because the fetch warning precedes the note and main's row follows
    // fresh's. With the signal on, the note is empty and only the header and row are matched.
    EXPECT_NE(r.out.find(note +
                         "vorlane branch prune — evaluating 2 local branch(es) against "
                         "origin/main\n\n" +
                         fresh),
              std::string::npos)
        << c.name << "\n"
        << r.out;
    // gh is consulted for every github.com URL, including the failing and truncated ones, and
    // never for the gitlab host.
    EXPECT_EQ(gh.Log().empty(), c.url.find("gitlab") != std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace vorlane::testing
