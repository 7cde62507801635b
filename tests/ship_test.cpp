// `ship` end to end against a real local bare origin and fake forge
// clients: exact outputs for each way of opening the request, the dry run,
// doc-only changes, the refusals, and the force-with-lease path.
#include <gtest/gtest.h>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

const std::string kRule56 = std::string("────────────────────────────────────────────────────────");

// The staged-changes block for one new one-line file.
std::string StagedBlock(const std::string& file) {
  return "\n── Staged changes ──────────────────────────────────────\nA  " + file + "\n" + file +
         " | 1 +\n 1 file changed, 1 insertion(+)\n" + kRule56 + "\n\n";
}

// A project whose main holds `yaml` (when not empty) and a governed
// roadmap for feat/login, pushed to a bare origin; HEAD on a new `branch`
// with one commit of its own and z.txt staged.
struct Shipping {
  TempProject p;
  std::string bare;
  Shipping(const std::string& branch, const std::string& yaml = "") {
    p.GitInit();
    if (!yaml.empty()) p.Write("vorlane.yaml", yaml);
    p.Write("docs/roadmaps/wip/ROADMAP-2026-01-15-login.md", "REQ: docs/req/REQ-login.md\n");
    p.CommitAll("init");
    bare = p.root() + "/origin.git";
    p.Exec({"git", "init", "-q", "--bare", "-b", "main", bare});
    p.Git({"remote", "add", "origin", bare});
    p.Git({"push", "-q", "-u", "origin", "main"});
    p.Git({"checkout", "-q", "-b", branch});
    p.Write("y.txt", "y\n");
    p.CommitAll("feat: earlier\n\nWhy it was needed");
    p.Write("z.txt", "z\n");
    p.Git({"add", "z.txt"});
  }
  // Origin fetches from a forge URL (which fails at once) and pushes to the bare.
  void ForgeURL(const std::string& url) {
    p.Git({"remote", "set-url", "origin", url});
    p.Git({"remote", "set-url", "--push", "origin", bare});
  }
  std::string RemoteTip(const std::string& branch) const {
    return p.Exec({"git", "--git-dir", bare, "log", "-1", "--format=%s", branch}).out;
  }
};

const std::string kBody =
    "## Commits\n\n- feat: z\n- feat: earlier\n\n## Detalhes\n\n**feat: earlier**\n\nWhy it was "
    "needed\n\n---\nBranch: feat/login\n";

TEST(ShipCommand, OpensTheRequestOrSaysWhere) {
  const std::string noFetch =
      "Warning: could not fetch origin (offline or no remote); skipping squash-merge check.\n";
  const std::string head = "Branch: feat/login\nGovernance: OK\n";
  const std::string done = "Committed: feat: z\nPushed:    feat/login → origin/feat/login\n";
  struct Case {
    const char* name;
    std::string yaml;
    std::string forgeURL;  // "" keeps the bare as origin
    std::vector<std::string> extraArgs;
    std::vector<std::pair<std::string, std::string>> env;
    std::pair<std::string, int> client;  // pattern and exit status of the request client
    std::string tail;                    // output after the push line
    std::string log;                     // the clients' calls
  };
  const std::vector<Case> cases = {
      {"nothing decides: open it by hand at origin",
       "",
       "",
       {},
       {},
       {"", 0},
       "Forge:     manual (source: none)\n\nOpen your Pull Request manually at:\n  %BARE%\n\nship "
       "complete.\n",
       ""},
      {"a token in origin's address is not shown",
       "",
       "https://bot:s3cret@git.example.com/a/b.git",
       {},
       {},
       {"", 0},
       "Forge:     manual (source: none)\n\nOpen your Pull Request manually at:\n  "
       "https://git.example.com/a/b.git\n\nship complete.\n",
       ""},
      {"GitHub client creates it",
       "forge: github\n",
       "",
       {},
       {},
       {"gh pr create *", 0},
       "Forge:     github (source: config)\nPull Request created.\n\nship complete.\n",
       "gh pr create --title feat: z --body " + kBody + "\n"},
      {"a failing client leaves the browser address",
       "",
       "git@github.com:acme/widgets.git",
       {},
       {},
       {"gh pr create *", 1},
       "Forge:     github (source: remote)\nWarning: Pull Request CLI failed (exit status "
       "1).\nOpen in browser:\n  https://github.com/acme/widgets/compare/feat/login?expand=1\n\n"
       "ship complete.\n",
       "gh pr create --title feat: z --body " + kBody + "\n"},
      {"Azure takes the body as its description",
       "forge: azure\n",
       "",
       {},
       {},
       {"az repos pr create *", 0},
       "Forge:     azure (source: config)\nPull Request created.\n\nship complete.\n",
       "az repos pr create --title feat: z --description " + kBody + "\n"},
      {"a disabled client names the address",
       "",
       "https://gitlab.com/acme/widgets.git",
       {},
       {{"VORLANE_DISABLE_EXTERNAL_COMMANDS", "1"}},
       {"", 0},
       "Forge:     gitlab (source: remote)\nMerge Request CLI (glab) not available — open in "
       "browser:\n  https://gitlab.com/acme/widgets/-/merge_requests/new?merge_request[source_"
       "branch]=feat/login\n\nship complete.\n",
       ""},
      {"--no-pr",
       "forge: github\n",
       "",
       {"--no-pr"},
       {},
       {"", 0},
       "Forge:     github (source: config)\n--no-pr: skipping Pull Request creation.\n\nship "
       "complete.\n",
       ""},
      {"an invalid --forge only warns once the push is done",
       "",
       "",
       {"--forge", "GitHub"},
       {},
       {"", 0},
       "Warning: forge resolution error: invalid forge \"GitHub\": accepted values are github, "
       "gitlab, bitbucket, azure — open PR/MR manually.\n\nship complete.\n",
       ""},
  };
  for (const Case& c : cases) {
    Shipping s("feat/login", c.yaml);
    if (!c.forgeURL.empty()) s.ForgeURL(c.forgeURL);
    FakeForge fakes(s.p);
    if (!c.client.first.empty()) fakes.Answer(c.client.first, "", c.client.second);
    std::vector<std::string> args = {"ship", "-m", "feat: z"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    auto env = Offline();
    env.insert(env.end(), c.env.begin(), c.env.end());
    RunResult r = s.p.Run(args, WithFakes(fakes, env));
    std::string tail = c.tail;
    if (size_t at = tail.find("%BARE%"); at != std::string::npos) tail.replace(at, 6, s.bare);
    EXPECT_EQ(r.out,
              head + (c.forgeURL.empty() ? "" : noFetch) + StagedBlock("z.txt") + done + tail)
        << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(fakes.Log(), c.log) << c.name;
    EXPECT_EQ(s.RemoteTip("feat/login"), "feat: z\n") << c.name;
  }
}

TEST(ShipCommand, DryRunWritesNothing) {
  Shipping s("feat/login", "forge: gitlab\n");
  FakeForge fakes(s.p);
  RunResult r = s.p.Run({"ship", "-m", "feat: z", "--dry-run"}, WithFakes(fakes, Offline()));
  EXPECT_EQ(r.out, "Branch: feat/login\nGovernance: OK\n[dry-run] git fetch origin --prune\n" +
                       StagedBlock("z.txt") +
                       "[dry-run] git commit -m feat: z\n"
                       "[dry-run] git push -u origin feat/login\n"
                       "Forge:     gitlab (source: config)\n"
                       "[dry-run] Title: feat: z\n"
                       "[dry-run] Body:\nBranch: feat/login\n\nCreated by vorlane ship.\n"
                       "[dry-run] would open Merge Request via gitlab CLI\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fakes.Log(), "");
  EXPECT_EQ(s.RemoteTip("feat/login"), "");
  EXPECT_EQ(s.p.Git({"log", "-1", "--format=%s"}), "feat: earlier\n");
}

TEST(ShipCommand, DocOnlyChangeSkipsNameAndGate) {
  Shipping s("wip-notes");
  s.p.Write("docs/a.md", "a\n");
  s.p.Write("README.md", "r\n");
  s.p.Git({"reset", "-q"});
  s.p.Git({"add", "docs/a.md", "README.md"});
  RunResult r = s.p.Run({"ship", "-m", "docs: notes", "--no-pr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Branch: wip-notes\nGovernance: skipped (doc-only change)\n"))
      << r.out;
  EXPECT_EQ(s.RemoteTip("wip-notes"), "docs: notes\n");
}

TEST(ShipCommand, Refusals) {
  struct Case {
    const char* name;
    std::string branch;
    std::vector<std::string> stage;  // files to stage instead of z.txt
    std::vector<std::string> args;
    std::string out;  // printed before the refusal
    std::string err;
  };
  const std::string gate =
      "Branch: feat/other\n\nGovernance check failed:\n  branch \"feat/other\" has no matching "
      "roadmap in wip/, blocked/ nor done/ (found: ROADMAP-2026-01-15-login.md) — include the "
      "branch slug in the roadmap filename or set VORLANE_BRANCH explicitly in CI\n\nCreate the "
      "required artifacts before running ship:\n  vorlane req new \"title\"\n  vorlane roadmap new "
      "\"title\"\n  vorlane roadmap move <name> wip\n\nNote: this governance check is a hard gate "
      "— it is not affected by lenient\nmode or per-rule severity configured in vorlane.yaml. If "
      "'vorlane validate'\npasses but 'vorlane ship' aborts here, you likely have lenient "
      "mode\nconfigured — ship always requires REQ + roadmap in wip/.\n";
  const std::vector<Case> cases = {
      {"the default branch, even for documentation",
       "main",
       {"docs/a.md"},
       {"-m", "docs: a"},
       "",
       "Error: vorlane ship cannot run on \"main\" — use a feature branch:\n  git checkout -b "
       "feat/<slug>\n"},
      {"a name outside the prefixes",
       "Feat/x",
       {"docs/a.md", "src/x.c"},
       {"-m", "x"},
       "",
       "Error: branch \"Feat/x\" does not match the required pattern "
       "feat|fix|refactor|chore|docs/<slug>\nRename your branch or create a new one:\n  git "
       "checkout -b feat/<slug>\n"},
      {"no governing roadmap",
       "feat/other",
       {},
       {"-m", "x"},
       gate,
       "Error: governance check failed: 1 violation(s)\n"},
      {"nothing staged",
       "chore/x",
       {""},
       {"-m", "x"},
       "Branch: chore/x\nGovernance: skipped (chore/docs branch)\n\n── Staged changes "
       "──────────────────────────────────────\n" +
           kRule56 + "\n\n",
       "Error: nothing is staged — stage your files explicitly before running ship:\n  git add "
       "<file1> <file2> ...\nNever use 'git add .' or 'git add -A'\n"},
      {"no message",
       "chore/x",
       {},
       {},
       "Branch: chore/x\nGovernance: skipped (chore/docs branch)\n" + StagedBlock("z.txt"),
       "Error: commit message is required — use -m:\n  vorlane ship -m \"feat(<scope>): "
       "<description>\"\n"},
  };
  for (const Case& c : cases) {
    TempProject p;
    InitWithOrigin(p);
    p.Write("docs/roadmaps/wip/ROADMAP-2026-01-15-login.md", "REQ: docs/req/REQ-login.md\n");
    p.CommitAll("roadmap");
    if (c.branch != "main") p.Git({"checkout", "-q", "-b", c.branch});
    if (c.stage.empty()) {
      p.Write("z.txt", "z\n");
      p.Git({"add", "z.txt"});
    }
    for (const std::string& f : c.stage) {
      if (f.empty()) continue;
      p.Write(f, "x\n");
      p.Git({"add", f});
    }
    RunResult r = p.Run(
        [&] {
          std::vector<std::string> a = {"ship"};
          a.insert(a.end(), c.args.begin(), c.args.end());
          return a;
        }(),
        RunOptions{Offline(), "", {}});
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(p.Git({"log", "-1", "--format=%s"}), "roadmap\n") << c.name;
  }
}

}  // namespace
}  // namespace vorlane::testing
