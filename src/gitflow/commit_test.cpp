/*
 * Tests of runCommit and buildSuggestedMessage through fakes that log each call and return preset
 * values. By default the fakes give the branch feat/login, a default resolution that counts as not
 * found, and an empty staged listing. Each test overrides only what its case needs, then checks
 * the returned status, the printed text, and the logged call order.
 */
#include "gitflow/commit.h"

#include <gtest/gtest.h>

#include <sstream>

#include "validator/branch_match.h"

namespace vorlane::gitflow {
namespace {

struct Fakes {
  std::ostringstream out;
  // A governed branch, so runCommit loads the config and asks the resolver unless a case replaces
  // it.
  Result<std::string> branch = std::string("feat/login");
  // Default-constructed, so it counts as not found unless a case sets Found.
  validator::BranchRoadmapResolution resolution;
  // An empty listing makes buildSuggestedMessage fail with "nothing staged".
  Result<std::string> staged = std::string("");
  std::vector<std::string> log;

  // The lambdas capture this; the Fakes must stay in place while the deps are used.
  CommitDeps Deps() {
    CommitDeps d;
    d.loadConfig = [this]() -> Result<config::ProjectConfig> {
      log.push_back("load");
      return config::DefaultConfig();
    };
    d.currentBranch = [this] { return branch; };
    d.resolveRoadmap = [this](const std::string& b, const config::ProjectConfig&) {
      log.push_back("resolve " + b);
      return resolution;
    };
    d.commit = [this](const std::string& m) {
      log.push_back("commit " + m);
      return Status::Ok();
    };
    d.stagedNameStatus = [this] { return staged; };
    d.out = &out;
    return d;
  }
};

TEST(Commit, Refusals) {
  {
    Fakes f;
    // The trailing newline is trimmed before the check, so main is still refused. The empty log
    // shows the refusal happens before any config load.
    f.branch = std::string("main\n");
    Status s = runCommit("x", f.Deps());
    EXPECT_EQ(s.error().message, "blocked: commit directly on \"main\" is not permitted");
    EXPECT_EQ(f.out.str(),
              "vorlane commit: commit direto em \"main\" não é permitido. Use 'vorlane branch new "
              "<type>/<slug>' primeiro. Ver CLAUDE.md §1.\n");
    EXPECT_TRUE(f.log.empty());
  }
  {
    Fakes f;
    // The wrapped message prefixes git's text, and the error kind survives the wrap.
    f.branch = MakeError("fatal: not a git repository", ErrorKind::kNotFound);
    Status s = runCommit("x", f.Deps());
    EXPECT_EQ(s.error().message,
              "could not determine current branch (are you in a git repo?): fatal: not a git "
              "repository");
    EXPECT_TRUE(s.error().Is(ErrorKind::kNotFound));
  }
  {
    Fakes f;
    // With candidates available, the output is the warnings, each prefixed, then the validator's
    // no-match list, then the refusal.
    f.resolution.Available = {"ROADMAP-b.md", "ROADMAP-a.md"};
    f.resolution.Warnings = {"w1", "w2"};
    Status s = runCommit("x", f.Deps());
    EXPECT_EQ(s.error().message,
              "blocked: no matching roadmap in wip/, blocked/ or done/ for \"feat/login\"");
    EXPECT_EQ(f.out.str(), "vorlane commit: w1\nvorlane commit: w2\n" +
                               validator::BranchNoMatchingRoadmapMessageForExisting(
                                   "feat/login", f.resolution.Available) +
                               "\n");
    EXPECT_EQ(f.log, (std::vector<std::string>{"load", "resolve feat/login"}));
  }
  {
    // No candidates and no Found, so the general orientation for the default config is printed
    // instead.
    Fakes f;
    Status s = runCommit("x", f.Deps());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(f.out.str(), validator::BranchGovernanceOrientationForExisting(
                               "feat/login", config::DefaultConfig()) +
                               "\n");
  }
}

// Found is set in every case. For chore/tidy and HEAD the resolver is never called, and only the
// non-governed notice is printed.
TEST(Commit, CommitsWhenGovernedOrOutsideTheGovernedTypes) {
  struct Case {
    const char* branch;
    const char* source;
    std::vector<std::string> log;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"feat/login",
            "written-link",
            {"load", "resolve feat/login", "commit  msg "},
            "vorlane commit: branch \"feat/login\" governed by the written link to "
            "\"ROADMAP-login.md\".\n"},
           {"fix/login", "inference", {"load", "resolve fix/login", "commit  msg "}, ""},
           {"feat/", "inference", {"load", "resolve feat/", "commit  msg "}, ""},
           {"chore/tidy",
            "none",
            {"commit  msg "},
            "vorlane commit: branch \"chore/tidy\" does not follow feat/fix/refactor — "
            "committing without a roadmap check.\n"},
           {"HEAD",
            "none",
            {"commit  msg "},
            "vorlane commit: branch \"HEAD\" does not follow feat/fix/refactor — committing "
            "without a roadmap check.\n"},
       }) {
    Fakes f;
    f.branch = std::string(c.branch);
    f.resolution.Found = true;
    f.resolution.Source = c.source;
    f.resolution.Roadmap = "ROADMAP-login.md";
    // The logged "commit  msg " is "commit " plus the message verbatim, which shows that no
    // trimming happens.
    EXPECT_TRUE(runCommit(" msg ", f.Deps()).ok()) << c.branch;
    EXPECT_EQ(f.log, c.log) << c.branch;
    EXPECT_EQ(f.out.str(), c.out) << c.branch;
  }
}

// Each table row fixes the guessed type. The expected file block is rebuilt with the parser
// itself, so a rename's path keeps its inner TAB.
TEST(Commit, Suggestion) {
  struct Case {
    std::string staged;
    std::string type;
  };
  for (const Case& c : std::vector<Case>{
           {"M\tdocs/a.md\nA\tvault/notes/b.md", "docs"},
           {"A\tinternal/commands/new.go\nM\tsrc/x.go", "feat"},
           {"M\tinternal/commands/old.go", "fix"},
           {"A\ta_test.go\nM\tpkg/b_test.py\nA\ttests/test_c.py\nA\tweb/d.test.js", "test"},
           {"M\tREADME.md\nM\tx_test.go", "fix"},
           {"R100\tdocs/old.md\tdocs/new.md", "docs"},
       }) {
    Fakes f;
    f.staged = c.staged;
    Result<std::string> s = buildSuggestedMessage(f.Deps());
    ASSERT_TRUE(s.ok()) << c.staged;
    std::string files;
    for (const StagedFile& sf : parseStagedNameStatus(c.staged))
      files += "\n" + sf.status + "  " + sf.path;
    EXPECT_EQ(*s,
              "# Sugestão heurística — NÃO é uma mensagem pronta, revise antes de usar.\n"
              "# Tipo sugerido: " +
                  c.type + "\n\n" + c.type + "(<escopo>): <descrição>\n\n## Arquivos staged" +
                  files)
        << c.staged;
  }
  // Two entries result: " M \tdocs/a b.md" with its CR stripped, and the rename. The blank line
  // and the "no tab" line are dropped.
  EXPECT_EQ(parseStagedNameStatus(" M \tdocs/a b.md\r\n\nno tab\nR090\told\tnew\n").size(), 2u);
  // A rename splits at the first TAB only, so both names stay in the path.
  EXPECT_EQ(parseStagedNameStatus("R090\told\tnew")[0].path, "old\tnew");

  Fakes empty;
  EXPECT_EQ(buildSuggestedMessage(empty.Deps()).error().message,
            "nothing staged — `git add` files first");
  Fakes broken;
  // A failing staged read is wrapped with the git-repo hint.
  broken.staged = MakeError("fatal: not a git repository");
  EXPECT_EQ(buildSuggestedMessage(broken.Deps()).error().message,
            "could not read staged changes (are you in a git repo?): fatal: not a git repository");
}

}  // namespace
}  // namespace vorlane::gitflow
