// `commit` end to end: refusals before git runs, git's own output and
// status passed through, and the suggested message from the staged files.
#include <gtest/gtest.h>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

// Stdout text of the refusal on main. Stderr carries a separate short "blocked:" line, checked
// alongside it.
const std::string kRefusal =
    "vorlane commit: commit direto em \"main\" não é permitido. Use 'vorlane branch new "
    "<type>/<slug>' primeiro. Ver CLAUDE.md §1.\n";

// Even an unborn HEAD counts as main, so the refusal already applies before any commit exists.
TEST(CommitCommand, RefusedOnMainEvenBeforeTheFirstCommit) {
  TempProject p;
  p.GitInit();
  p.Write("a.txt", "a\n");
  p.Git({"add", "a.txt"});
  RunResult r = p.Run({"commit", "-m", "feat: a"});
  EXPECT_EQ(r.out, kRefusal);
  EXPECT_EQ(r.err, "blocked: commit directly on \"main\" is not permitted\n");
  EXPECT_EQ(r.status, 1);
  // HEAD still does not resolve, which proves git commit never ran.
  EXPECT_NE(p.Exec({"git", "rev-parse", "-q", "--verify", "HEAD"}).status, 0);

  // Even on main, a blank message gets the usage text instead of the branch refusal, so the
  // message check runs first.
  RunResult blank = p.Run({"commit", "-m", "  "});
  EXPECT_EQ(blank.err,
            "commit message is required — use -m:\n  vorlane commit -m \"feat(<scope>): "
            "<description>\"\n");
  EXPECT_EQ(blank.status, 1);
}

// The only roadmap sits in blocked/, and it is enough to govern feat/login.
TEST(CommitCommand, GovernedBranchCommitsAndGitStatusPassesThrough) {
  TempProject p;
  p.GitInit();
  p.Write("docs/roadmaps/blocked/ROADMAP-2026-01-15-login.md", "x\n");
  p.CommitAll("init");
  p.Git({"checkout", "-q", "-b", "feat/login"});
  p.Write("a.txt", "a\n");
  p.Git({"add", "a.txt"});
  RunResult r = p.Run({"commit", "-m", "feat: login"});
  EXPECT_EQ(r.status, 0) << r.err;
  // git's own summary line reaches vorlane's stdout.
  EXPECT_NE(r.out.find("feat: login"), std::string::npos) << r.out;  // git's summary
  EXPECT_EQ(p.Git({"log", "-1", "--format=%s"}), "feat: login\n");

  // Nothing staged: git says so and exits 1.
  RunResult nothing = p.Run({"commit", "-m", "feat: again"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.out.find("nothing to commit"), std::string::npos) << nothing.out;

  // git failing with 128 ends vorlane with 128.
  p.Git({"config", "user.useConfigOnly", "true"});
  p.Git({"config", "--unset", "user.email"});
  p.Write("b.txt", "b\n");
  p.Git({"add", "b.txt"});
  RunResult identity = p.Run({"commit", "-m", "feat: b"}, RunOptions{{{"EMAIL", ""}}, "", {}});
  EXPECT_EQ(identity.status, 128) << identity.out << identity.err;
  EXPECT_NE(identity.err.find("fatal: no email was given"), std::string::npos) << identity.err;
}

// Only an unrelated wip/ roadmap exists. The refusal prints the no-match text without the "V"
// prefix and adds a "blocked:" line on stderr.
TEST(CommitCommand, GovernedBranchWithoutRoadmapIsRefused) {
  TempProject p;
  p.GitInit();
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-15-other.md", "x\n");
  p.CommitAll("init");
  p.Git({"checkout", "-q", "-b", "fix/login"});
  RunResult r = p.Run({"commit", "-m", "fix: x"});
  EXPECT_EQ(r.out,
            "branch \"fix/login\" has no matching roadmap in wip/, blocked/ nor done/ (found: "
            "ROADMAP-2026-01-15-other.md) — include the branch slug in the roadmap filename or "
            "set VORLANE_BRANCH explicitly in CI\n");
  EXPECT_EQ(r.err, "blocked: no matching roadmap in wip/, blocked/ or done/ for \"fix/login\"\n");
  EXPECT_EQ(r.status, 1);
}

TEST(CommitCommand, SuggestIgnoresTheMessageAndTheBranch) {
  TempProject p;
  p.GitInit();
  p.CommitAll("init");
  p.Write("docs/a.md", "a\n");
  p.Write("vault/notes/b.md", "b\n");
  p.Git({"add", "."});
  // The branch is still main and -m is given, yet --suggest neither refuses nor commits. It lists
  // the staged files in git's short status form.
  RunResult r = p.Run({"commit", "--suggest", "-m", "x"});
  EXPECT_EQ(r.out,
            "# Sugestão heurística — NÃO é uma mensagem pronta, revise antes de usar.\n"
            "# Tipo sugerido: docs\n\ndocs(<escopo>): <descrição>\n\n## Arquivos staged\n"
            "A  docs/a.md\nA  vault/notes/b.md\n");
  EXPECT_EQ(r.status, 0);

  // Unstaging everything leads to the "nothing staged" refusal below.
  p.Git({"reset", "-q"});
  RunResult empty = p.Run({"commit", "--suggest"});
  EXPECT_EQ(empty.err, "nothing staged — `git add` files first\n");
  EXPECT_EQ(empty.status, 1);
}

}  // namespace
}  // namespace vorlane::testing
