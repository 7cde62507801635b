// `push` end to end against a real local bare origin, and the governed
// force-push of `push` and `ship`: the open request confirmed through a
// fake client, the refusals, and a lease that never overwrites what others
// pushed in the meantime.
#include <gtest/gtest.h>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

// A project with `yaml` on main and a governed roadmap for feat/login,
// pushed to a bare origin.
std::string Init(const TempProject& p, const std::string& yaml = "") {
  // The roadmap in wip that points at a REQ is what makes feat/login governed ("Governance: OK")
  // in later tests.
  p.GitInit();
  if (!yaml.empty()) p.Write("vorlane.yaml", yaml);
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-15-login.md", "REQ: docs/req/REQ-login.md\n");
  p.CommitAll("init");
  // The bare origin sits under p.root(), beside the working copy, and main is pushed with an
  // upstream so later branches compare against origin/main.
  const std::string bare = p.root() + "/origin.git";
  p.Exec({"git", "init", "-q", "--bare", "-b", "main", bare});
  p.Git({"remote", "add", "origin", bare});
  p.Git({"push", "-q", "-u", "origin", "main"});
  return bare;
}

std::string Subject(const TempProject& p, const std::string& gitDir, const std::string& ref) {
  // The subject is read straight from the bare repository, so it shows what the origin holds; the
  // trailing LF of git's output is kept.
  return p.Exec({"git", "--git-dir", gitDir, "log", "-1", "--format=%s", ref}).out;
}

TEST(PushCommand, PushesWithAndWithoutUpstream) {
  TempProject p;
  const std::string bare = Init(p);
  // Other remote branches: one whose work is pending, one squash-merged.
  p.Git({"checkout", "-q", "-b", "chore/left"});
  p.Write("left.txt", "l\n");
  p.CommitAll("left");
  p.Git({"push", "-q", "origin", "chore/left"});
  p.Git({"checkout", "-q", "-b", "chore/merged", "main"});
  p.Write("m.txt", "m\n");
  p.CommitAll("merged");
  p.Git({"push", "-q", "origin", "chore/merged"});
  p.Git({"checkout", "-q", "main"});
  p.Write("m.txt", "m\n");
  p.CommitAll("squash of merged");
  p.Git({"push", "-q", "origin", "main"});

  p.Git({"checkout", "-q", "-b", "chore/x"});
  p.Write("x.txt", "x\n");
  p.CommitAll("chore: x");
  p.Write("staged.txt", "s\n");
  // The staged file is neither committed nor reported by push, as the exact expected outputs show.
  p.Git({"add", "staged.txt"});  // neither committed nor mentioned
  const std::string head = "Branch: chore/x\nGovernance: skipped (chore/docs branch)\n";
  const std::string advice =
      "Warning: branch \"chore/left\" appears to have unmerged changes vs origin/main.\n";

  RunResult dry = p.Run({"push", "--dry-run"});
  EXPECT_EQ(dry.out,
            head + "[dry-run] git fetch origin --prune\n[dry-run] git push -u origin chore/x\n");
  EXPECT_EQ(dry.status, 0);
  RunResult r = p.Run({"push"});
  // The unmerged-branch warning appears in the real run but not in the dry run's output.
  EXPECT_EQ(r.out, head + advice + "Pushed: chore/x → origin/chore/x\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Subject(p, bare, "chore/x"), "chore: x\n");
  EXPECT_EQ(p.Git({"rev-parse", "--abbrev-ref", "chore/x@{u}"}), "origin/chore/x\n");
  // Once the upstream exists, the same dry run drops -u.
  RunResult again = p.Run({"push", "--dry-run"});
  EXPECT_EQ(again.out,
            head + "[dry-run] git fetch origin --prune\n[dry-run] git push origin chore/x\n");
}

TEST(PushCommand, Refusals) {
  struct Case {
    const char* name;
    std::string branch;
    std::string err;
  };
  // Each case gets a fresh project; a commit touching only docs does not exempt a branch whose
  // name lacks the slash form.
  for (const Case& c : std::vector<Case>{
           {"the default branch", "main",
            "Error: vorlane push cannot run on \"main\" — use a feature branch:\n  git checkout "
            "-b feat/<slug>\n"},
           {"documentation alone does not bypass the name", "docs-fix",
            "Error: branch \"docs-fix\" does not match the required pattern "
            "feat|fix|refactor|chore|docs/<slug>\nRename your branch or create a new one:\n  git "
            "checkout -b feat/<slug>\n"},
       }) {
    TempProject p;
    const std::string bare = Init(p);
    if (c.branch != "main") p.Git({"checkout", "-q", "-b", c.branch});
    p.Write("docs/a.md", "a\n");
    p.CommitAll("docs: a");
    RunResult r = p.Run({"push"});
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
  }
}

// A branch pushed with an upstream, then rewritten locally (as after a
// rebase): a plain push would be rejected.
struct Rewritten {
  // p must stay declared before fakes: members are built in declaration order, and fakes is built
  // from p.
  TempProject p;
  std::string bare;
  FakeForge fakes{p};
  explicit Rewritten(const std::string& yaml = "forge: github\n") {
    bare = Init(p, yaml);
    p.Git({"checkout", "-q", "-b", "feat/login"});
    p.Write("a.txt", "a\n");
    p.CommitAll("feat: a");
    p.Git({"push", "-q", "-u", "origin", "feat/login"});
    p.Write("a.txt", "a2\n");
    p.Git({"add", "a.txt"});
    // Amending after the push makes local and remote diverge, so only a forced push can update the
    // origin.
    p.Git({"commit", "-q", "--amend", "-m", "feat: a, reworked"});
  }
};

TEST(ForceWithLease, PushAndShipOverAnOpenRequest) {
  const std::string head = "Branch: feat/login\nGovernance: OK\n";
  const std::string confirmed =
      "force-with-lease: open Pull Request confirmed for \"feat/login\" (github).\n";
  // The exact command the fake client records; its count shows how often the open request was
  // checked.
  const std::string query = "gh pr list --head feat/login --state open --json number\n";
  {
    Rewritten w;
    w.fakes.Answer("gh pr list *", "[{\"number\":7}]");
    RunResult dry = w.p.Run({"push", "--force-with-lease", "--dry-run"}, WithFakes(w.fakes));
    EXPECT_EQ(dry.out, head + confirmed +
                           "[dry-run] git fetch origin --prune\n[dry-run] git push "
                           "--force-with-lease origin feat/login\n");
    RunResult r = w.p.Run({"push", "--force-with-lease"}, WithFakes(w.fakes));
    EXPECT_EQ(r.out, head + confirmed + "Pushed: feat/login → origin/feat/login\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Subject(w.p, w.bare, "feat/login"), "feat: a, reworked\n");
    // The dry run and the real push each ask once, so the log holds the query twice.
    EXPECT_EQ(w.fakes.Log(), query + query);
  }
  {
    Rewritten w;
    w.fakes.Answer("gh pr list *", "[{\"number\":7}]");
    // ship with nothing staged makes no new commit, and it skips creating a request because one is
    // open.
    RunResult r = w.p.Run({"ship", "--force-with-lease"}, WithFakes(w.fakes));
    EXPECT_EQ(r.out, head + confirmed +
                         "\n── Staged changes ──────────────────────────────────────\n"
                         "────────────────────────────────────────────────────────\n\n"
                         "Nothing staged — --force-with-lease pushes existing commits only, no "
                         "new commit.\n"
                         "Pushed:    feat/login → origin/feat/login\n"
                         "Forge:     github (source: config)\n"
                         "Pull Request already open — skipping creation (--force-with-lease).\n"
                         "\nship complete.\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Subject(w.p, w.bare, "feat/login"), "feat: a, reworked\n");
    // ship checks the open request only once.
    EXPECT_EQ(w.fakes.Log(), query);
  }
}

TEST(ForceWithLease, RefusedBeforeAnyWrite) {
  struct Case {
    const char* name;
    std::string yaml;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string answer;
    int status;
    std::string err;
  };
  const std::string noClient =
      "requires a forge CLI (gh, glab, or az) to confirm an open pull/merge request before "
      "rewriting remote history. No forge CLI is available for this repository — install and "
      "authenticate it, or push without --force-with-lease.\n";
  // Every case ends in a refusal before anything is pushed: an empty list, a failing client whose
  // stderr is quoted, a non-array answer, no resolvable client, and an invalid --forge value.
  const std::vector<Case> cases = {
      {"no open request",
       "forge: github\n",
       {"push", "--force-with-lease"},
       {},
       "[]",
       0,
       "Error: vorlane push --force-with-lease refuses to run: branch \"feat/login\" has no open "
       "pull/merge request. Open the PR/MR first (vorlane ship without --force-with-lease, or your "
       "forge's web UI), then retry.\n"},
      {"the client fails",
       "forge: gitlab\n",
       {"ship", "--force-with-lease"},
       {},
       "",
       1,
       "Error: vorlane ship --force-with-lease could not verify whether branch \"feat/login\" has "
       "an open pull/merge request (glab CLI error: HTTP 401: bad token). Refusing rather than "
       "risking a force push without a verified PR — check your glab CLI authentication and "
       "retry.\n"},
      {"an answer that is no list",
       "forge: azure\n",
       {"push", "--force-with-lease"},
       {},
       "{}",
       0,
       "Error: vorlane push --force-with-lease could not verify whether branch \"feat/login\" has "
       "an open pull/merge request (az CLI error: could not parse az output: not a JSON array). "
       "Refusing rather than risking a force push without a verified PR — check your az CLI "
       "authentication and retry.\n"},
      {"nothing resolves",
       "",
       {"push", "--force-with-lease"},
       {},
       "",
       0,
       "Error: vorlane push --force-with-lease " + noClient},
      {"bitbucket has no client",
       "",
       {"ship", "--force-with-lease", "--forge", "bitbucket"},
       {},
       "",
       0,
       "Error: vorlane ship --force-with-lease " + noClient},
      {"clients switched off",
       "forge: github\n",
       {"ship", "--force-with-lease"},
       {{"VORLANE_DISABLE_EXTERNAL_COMMANDS", "1"}},
       "",
       0,
       "Error: vorlane ship --force-with-lease " + noClient},
      {"an invalid forge is the error",
       "",
       {"ship", "--force-with-lease", "--forge", "svn"},
       {},
       "",
       0,
       "Error: invalid forge \"svn\": accepted values are github, gitlab, bitbucket, azure\n"},
  };
  for (const Case& c : cases) {
    Rewritten w(c.yaml);
    // The wildcard matches the list command of any client; a nonzero status also gives the fake a
    // stderr line, which the gitlab case quotes.
    w.fakes.Answer("* list *", c.answer, c.status, c.status ? "HTTP 401: bad token\n" : "");
    RunResult r = w.p.Run(c.args, WithFakes(w.fakes, c.env));
    // The branch and governance lines always print first, so each refusal happens after the
    // governance check.
    EXPECT_EQ(r.out, "Branch: feat/login\nGovernance: OK\n") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    // The origin still holds the first push, proving nothing was written.
    EXPECT_EQ(Subject(w.p, w.bare, "feat/login"), "feat: a\n") << c.name;
  }
}

// Someone else pushes to the branch meanwhile. The run's own fetch brings
// their commit into origin/feat/login; the lease still expects what this
// clone had seen, so git refuses and their commit survives.
TEST(ForceWithLease, NeverOverwritesCommitsPushedMeanwhile) {
  for (const char* command : {"push", "ship"}) {
    Rewritten w;
    w.fakes.Answer("gh pr list *", "[{\"number\":7}]");
    const std::string other = w.p.root() + "/other";
    // A second clone with its own identity adds a commit and pushes it, putting the origin ahead
    // of what this working copy last saw.
    w.p.Exec({"git", "clone", "-q", "-b", "feat/login", w.bare, other});
    w.p.Exec({"git", "-C", other, "-c", "user.name=O", "-c", "user.email=o@example.com", "commit",
              "-q", "--allow-empty", "-m", "theirs"});
    w.p.Exec({"git", "-C", other, "push", "-q", "origin", "feat/login"});

    RunResult r = w.p.Run({command, "--force-with-lease"}, WithFakes(w.fakes));
    EXPECT_EQ(r.status, 1) << command << r.out;
    // "stale info" is git's rejection when the remote ref no longer matches the lease.
    EXPECT_TRUE(r.err.starts_with("Error: git push failed: ")) << command << r.err;
    EXPECT_NE(r.err.find("stale info"), std::string::npos) << command << r.err;
    EXPECT_EQ(Subject(w.p, w.bare, "feat/login"), "theirs\n") << command;

    // Having seen their commit, a second run may overwrite it: that is the
    // lease doing its work.
    RunResult second = w.p.Run({command, "--force-with-lease"}, WithFakes(w.fakes));
    EXPECT_EQ(second.status, 0) << command << second.err;
    EXPECT_EQ(Subject(w.p, w.bare, "feat/login"), "feat: a, reworked\n") << command;
  }
}

}  // namespace
}  // namespace vorlane::testing
