// branch_has_wip_roadmap end to end: where the branch name comes from
// (VORLANE_BRANCH, git, the CI variables), which roadmap names govern it,
// the exact messages, written links, and roadmaps that origin's default
// branch already holds in done (a real local bare origin).
#include <gtest/gtest.h>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

// The rule set handed to RuleFindings in every test below, so each expectation lists only this
// rule's findings and not those of any other rule the same project may raise.
const std::set<std::string> kRule = {"branch_has_wip_roadmap"};

// Expected text when a governed branch finds no roadmap at all in wip/, blocked/ or done/. The
// leading "V" marks a violation; the warning case below swaps it for "W".
std::string orientation(const std::string& branch) {
  return "V branch_has_wip_roadmap: branch \"" + branch +
         "\" is a feat/fix/refactor branch but no roadmap is in wip/, blocked/ nor done/ — "
         "create governance artifacts first:\n  vorlane req new \"title\"\n  vorlane roadmap new "
         "\"title\"\n  vorlane roadmap move <name> wip";
}

// Expected text when the state folders do hold roadmaps but none matches the branch. `found` is
// passed already formatted, exactly as the command lists the names, for example three names
// followed by a count suffix.
std::string noMatch(const std::string& branch, const std::string& found) {
  return "V branch_has_wip_roadmap: branch \"" + branch +
         "\" has no matching roadmap in wip/, blocked/ nor done/ (found: " + found +
         ") — include the branch slug in the roadmap filename or set VORLANE_BRANCH explicitly "
         "in CI";
}

// Warning expected when a match sits only in done/ and no origin ref exists to check it against.
// The match is accepted, so this warning replaces the violation rather than adding to it.
const std::string kNoOrigin =
    "W branch_has_wip_roadmap: branch_done_scope_unverifiable: cannot verify done/ scope — no "
    "resolvable origin ref; accepting match in done/ with degraded confidence";

// Wraps environment pairs into RunOptions, leaving every other field at its default. The vector is
// taken by value and moved in.
RunOptions withEnv(std::vector<std::pair<std::string, std::string>> env) {
  RunOptions opts;
  opts.env = std::move(env);
  return opts;
}

// Each case builds a fresh project, optionally with a git repo on a chosen branch or a detached
// head, sets only its listed variables and runs validate. An empty `want` means the rule stays
// silent: either the resolved name is not a feat/fix/refactor branch, such as main or chore/x, or
// no name resolved at all.
TEST(BranchRule, BranchNameSources) {
  struct Case {
    const char* name;
    bool git;
    std::string checkout;  // branch to create; "detach" for a detached head
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> want;
  };
  // Traces: "  feat/x \n" trims to feat/x and, with no roadmaps, yields the orientation text.
  // VORLANE_BRANCH=main beats git's feat/auth, and main is ungoverned. A blank VORLANE_BRANCH
  // falls through to git's feat/auth, so GITHUB_HEAD_REF=main is never read. On a detached head
  // the empty GITHUB_HEAD_REF is skipped and CI_COMMIT_REF_NAME wins over the later
  // GITHUB_REF_NAME.
  const std::vector<Case> cases = {
      {"VORLANE_BRANCH is trimmed and works outside a work tree", false, "",
       {{"VORLANE_BRANCH", "  feat/x \n"}}, {orientation("feat/x")}},
      {"VORLANE_BRANCH outranks git's current branch", true, "feat/auth",
       {{"VORLANE_BRANCH", "main"}}, {}},
      {"a blank VORLANE_BRANCH leaves it to git", true, "feat/auth",
       {{"VORLANE_BRANCH", "  "}, {"GITHUB_HEAD_REF", "main"}}, {orientation("feat/auth")}},
      {"a detached head takes the first non-blank CI variable", true, "detach",
       {{"GITHUB_HEAD_REF", ""}, {"CI_COMMIT_REF_NAME", "fix/login-7"},
        {"GITHUB_REF_NAME", "feat/later"}},
       {orientation("fix/login-7")}},
      {"outside a work tree the CI variables are not consulted", false, "",
       {{"GITHUB_HEAD_REF", "feat/x"}}, {}},
      {"other branch types are not governed", true, "chore/x", {}, {}},
      {"neither is a detached head without CI variables", true, "detach", {}, {}},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.Write("docs/adr/.keep", "");
    if (c.git) {
      // The first commit gives HEAD something to point at. Without it, both `checkout -b` and
      // `--detach` below would have no commit to start from.
      p.GitInit();
      p.CommitAll("init");
      if (c.checkout == "detach")
        p.Git({"checkout", "-q", "--detach"});
      else if (!c.checkout.empty())
        p.Git({"checkout", "-q", "-b", c.checkout});
    }
    // The case name is streamed into the assertion so that a failure names the case that broke.
    RunResult r = p.Run({"validate", "--json"}, withEnv(c.env));
    EXPECT_EQ(RuleFindings(r, kRule), c.want) << c.name;
  }
}

// The branch is pinned to feat/auth-login through VORLANE_BRANCH, with no git repo at all, so only
// the files and the configuration vary between cases.
TEST(BranchRule, RoadmapNamesInStateFolders) {
  struct Case {
    const char* name;
    Files files;
    std::string yaml;
    std::vector<std::string> want;
  };
  // Expected found list for the by-agent case. Five non-matching names are spread over three agent
  // folders, one of them not listed under agents:. The first three are shown sorted, and the other
  // two are counted, so that folder was scanned too.
  const std::string five = "ROADMAP-a.md, ROADMAP-b.md, ROADMAP-c.md, e mais 2";
  // Warning for a link entry whose roadmap is no longer in any state folder. It is expected alone
  // even with the rule set to "off": "off" drops the inferred no-match finding for ROADMAP-a.md
  // but not this stale-link warning.
  const std::string stale =
      "W branch_has_wip_roadmap: branch_link_stale: the written link for branch "
      "\"feat/auth-login\" names roadmap \"ROADMAP-gone.md\", which is no longer in wip/, "
      "blocked/ nor done/ — falling back to name inference. Re-create the link with 'vorlane "
      "branch new', or drop the entry from docs/roadmaps/.vorlane-branch-links.json";
  // In the sorted list the dated auth roadmap comes first, because '2' sorts before 'a'. Sorted,
  // the six names give the dated one, then a and b shown, then "3" counted. That roadmap holds
  // only one of the slug's two words, so it does not match. The warning case builds its text by
  // replacing the first character of the violation.
  const std::vector<Case> cases = {
      {"a wip roadmap whose normalised name holds the slug governs",
       {{"docs/roadmaps/wip/ROADMAP-2026-01-15-Auth-Login.md", "x\n"}}, "", {}},
      {"two shared words in another order govern too",
       {{"docs/roadmaps/blocked/ROADMAP-2026-01-15-login-and-auth.md", "x\n"}}, "", {}},
      {"names elsewhere than wip, blocked and done are not seen",
       {{"docs/roadmaps/backlog/ROADMAP-auth-login.md", "x\n"}}, "",
       {orientation("feat/auth-login")}},
      {"five names that do not match: the first three sorted and the rest counted",
       {{"docs/roadmaps/wip/ROADMAP-e.md", "x\n"},
        {"docs/roadmaps/wip/ROADMAP-c.md", "x\n"},
        {"docs/roadmaps/blocked/ROADMAP-d.md", "x\n"},
        {"docs/roadmaps/done/ROADMAP-b.md", "x\n"},
        {"docs/roadmaps/done/ROADMAP-a.md", "x\n"},
        {"docs/roadmaps/wip/ROADMAP-2026-01-15-auth.md", "x\n"}},
       "", {noMatch("feat/auth-login", "ROADMAP-2026-01-15-auth.md, ROADMAP-a.md, "
                                       "ROADMAP-b.md, e mais 3")}},
      {"a rule set to warning",
       {{"docs/roadmaps/wip/ROADMAP-a.md", "x\n"}}, "rules:\n  branch_has_wip_roadmap: warning\n",
       {"W" + noMatch("feat/auth-login", "ROADMAP-a.md").substr(1)}},
      {"a written link governs; a stale one warns even when the rule is off",
       {{"docs/roadmaps/.vorlane-branch-links.json",
         R"({"version": 1, "links": {"feat/auth-login": "ROADMAP-gone.md"}})"},
        {"docs/roadmaps/wip/ROADMAP-a.md", "x\n"}},
       "rules:\n  branch_has_wip_roadmap: \"off\"\n", {stale}},
      {"by-agent folders",
       {{"docs/roadmaps/alice/wip/ROADMAP-b.md", "x\n"},
        {"docs/roadmaps/bob/done/ROADMAP-c.md", "x\n"},
        {"docs/roadmaps/bob/wip/ROADMAP-d.md", "x\n"},
        {"docs/roadmaps/carol/blocked/ROADMAP-a.md", "x\n"},
        {"docs/roadmaps/carol/wip/ROADMAP-e.md", "x\n"}},
       "roadmap_namespacing: by_agent\nagents: [alice, bob]\n",
       {noMatch("feat/auth-login", five)}},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.Write("docs/adr/.keep", "");
    WriteFiles(p, c.files);
    // The config file is written only when a case gives one, so the other cases run on the
    // defaults.
    if (!c.yaml.empty()) p.Write("vorlane.yaml", c.yaml);
    RunResult r = p.Run({"validate", "--json"}, withEnv({{"VORLANE_BRANCH", "feat/auth-login"}}));
    EXPECT_EQ(RuleFindings(r, kRule), c.want) << c.name;
  }
}

// The violation fails validate with its exact text.
TEST(BranchRule, PlainOutputAndStatus) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  // Runs without --json, and no git repo exists, so VORLANE_BRANCH alone names the branch.
  RunResult r = p.Run({"validate"}, withEnv({{"VORLANE_BRANCH", "refactor/io"}}));
  // The violation alone makes validate exit with 1.
  EXPECT_EQ(r.status, 1);
  // Only the message body is searched for, so the plain form's prefix and surrounding lines are
  // left unconstrained.
  EXPECT_NE(r.out.find("branch \"refactor/io\" is a feat/fix/refactor branch but no roadmap is "
                       "in wip/, blocked/ nor done/ — create governance artifacts first:\n  "
                       "vorlane req new \"title\"\n  vorlane roadmap new \"title\"\n  vorlane "
                       "roadmap move <name> wip"),
            std::string::npos)
      << r.out << r.err;
}

// A roadmap in done governs a branch only while origin's default branch does
// not hold it in done yet.
TEST(BranchRule, DoneRoadmapsAgainstOrigin) {
  struct Case {
    const char* name;
    bool origin;
    bool movedOnBranch;  // the roadmap reaches done only on the feature branch
    std::vector<std::string> want;
  };
  // First case: the roadmap is committed in done/ on main and pushed, so it no longer governs, and
  // the found list names both files sorted. Second: it is pushed in wip/ and moved only on the
  // branch, so it still governs. Third: there is no remote, so the done/ match stands with the
  // kNoOrigin warning.
  const std::vector<Case> cases = {
      {"already done on origin/main: concluded, not governing", true, false,
       {noMatch("feat/auth-login",
                "ROADMAP-2026-01-15-auth-login.md, ROADMAP-2026-01-20-other.md")}},
      {"moved to done on this branch only: still governing", true, true, {}},
      {"a clone without origin accepts it with a warning", false, false, {kNoOrigin}},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.GitInit();
    p.Write("docs/adr/.keep", "");
    p.Write("docs/roadmaps/wip/ROADMAP-2026-01-20-other.md", "x\n");
    // Keeps done/ present in every case, including when the tracked roadmap starts in wip/.
    p.Write("docs/roadmaps/done/.keep", "");
    const std::string state = c.movedOnBranch ? "wip" : "done";
    p.Write("docs/roadmaps/" + state + "/ROADMAP-2026-01-15-auth-login.md", "x\n");
    p.CommitAll("roadmaps");
    if (c.origin) {
      const std::string bare = p.root() + "/origin.git";
      // The bare repository is created with main as its default branch. The push below relies on
      // the local initial branch also being main.
      p.Exec({"git", "init", "-q", "--bare", "-b", "main", bare});
      p.Git({"remote", "add", "origin", bare});
      p.Git({"push", "-q", "origin", "main"});
    }
    // The branch is cut after the push, so origin holds only main's version of the roadmaps.
    p.Git({"checkout", "-q", "-b", "feat/auth-login"});
    if (c.movedOnBranch) {
      // The move to done/ is committed only on the feature branch, so origin/main still has the
      // roadmap in wip/.
      p.Git({"mv", "docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md",
             "docs/roadmaps/done/ROADMAP-2026-01-15-auth-login.md"});
      p.CommitAll("done");
    }
    // No environment is given here, so the branch name comes from git's current branch.
    RunResult r = p.Run({"validate", "--json"});
    EXPECT_EQ(RuleFindings(r, kRule), c.want) << c.name << r.err;
  }
}

}  // namespace
}  // namespace vorlane::testing
