// `vorlane discover` end to end: the report, `--init` (configuration, gates,
// installers through fakes first on PATH), the refusal where vorlane.yaml
// exists, and `--bootstrap-log`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/process.h"
#include "harness.h"

namespace vorlane::testing {
namespace {

// The first two lines of every discover run, naming the scanned directory; tests compare whole
// outputs, so the trailing blank line must match too.
std::string Header(const TempProject& p) {
  return "vorlane discover — scanning " + p.dir() + "\n\n";
}

// The full report for a project with nothing in it: every check warns and the score is 0. The
// failing `--bootstrap-log` run also expects it, so the report is printed before that error.
const std::string kEmptyReport =
    "⚠ No ADRs found\n"
    "⚠ No REQs found\n"
    "⚠ No roadmaps found\n"
    "⚠ No vorlane.yaml — run with --init to generate one\n"
    "⚠ No .vorlane-log — run with --bootstrap-log to create retroactive history\n"
    "⚠ No hook framework detected\n"
    "⚠ No CI system detected\n"
    "\n"
    "Governance Score: 0/100\n";

/// The names below `dir`, recursively, in a stable order.
std::vector<std::string> Tree(const std::string& dir) {
  // Paths are made relative to `dir`, so the names stay the same whichever temporary folder holds
  // the project.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(e.path(), dir).string());
  // Sorted because recursive_directory_iterator gives no order, and the tests compare a tree taken
  // before a run with one taken after it.
  std::sort(names.begin(), names.end());
  return names;
}

/// A folder of fake programs, the only entry of PATH besides a link to git.
/// Each fake appends its name and arguments to `calls` and then runs `body`.
class FakeBin {
 public:
  // The fakes and their call log sit under root(), not dir(). The git link is needed because PATH
  // is replaced by this folder alone. If git cannot be found, the test records a failure and goes
  // on without the link.
  explicit FakeBin(const TempProject& p) : dir_(p.root() + "/bin"), calls_(p.root() + "/calls") {
    std::filesystem::create_directories(dir_);
    Result<std::string> git = process::LookPath("git");
    EXPECT_TRUE(git.ok());
    if (git.ok()) std::filesystem::create_symlink(*git, dir_ + "/git");
  }
  // Each fake is a shell script that appends "name args" to the single-quoted calls file and then
  // runs `body`. With the default body it succeeds silently. Without the chmod to 0755 the script
  // could not be started from PATH.
  void Add(const std::string& name, const std::string& body = "exit 0") const {
    const std::string p = dir_ + "/" + name;
    std::ofstream(p) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << calls_ << "'\n"
                     << body << "\n";
    ::chmod(p.c_str(), 0755);
  }
  // Returns the whole call log. If no fake ever ran, the file is missing, the stream fails and the
  // result is "".
  std::string Calls() const {
    std::ifstream in(calls_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The pair replaces PATH with the fake folder alone, so any program that is not faked (other
  // than git) cannot be found. An example is the "lefthook not found in PATH" line.
  std::pair<std::string, std::string> Path() const { return {"PATH", dir_}; }

 private:
  std::string dir_, calls_;
};

// Extra words after `discover` are accepted without complaint. Without flags the run only reports:
// the tree stays empty.
TEST(Discover, EmptyDirectoryReportsAndWritesNothing) {
  TempProject p;
  RunResult r = p.Run({"discover", "extra", "words"});
  EXPECT_EQ(r.out, Header(p) + kEmptyReport);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Tree(p.dir()).empty());
}

// Five ADR files give a count of 3, and only the two subfolders are named, not docs/adr itself. Of
// the roadmaps, done/a.md and analyzing/c.md count but wip/nested/b.md does not. Agents come from
// the roadmap subfolders in sorted order, which selects by_agent mode.
TEST(Discover, ReportOfAnExistingTree) {
  TempProject p;
  p.Write("docs/adr/platform/ADR-1-db.md", "");
  p.Write("docs/adr/platform/adr-7-x.md", "");
  p.Write("docs/adr/platform/ADR-7.MD", "");
  p.Write("docs/adr/web/ADR-2.md", "");
  p.Write("docs/adr/ADR-0-loose.md", "");
  p.Write("docs/reqs/REQ-1.md", "");
  p.Write("docs/roadmaps/ops/done/a.md", "");
  p.Write("docs/roadmaps/dev/wip/nested/b.md", "");
  p.Write("docs/roadmaps/dev/analyzing/c.md", "");
  p.Write("docs/roadmaps/.vorlane-log", "");
  p.Write(".husky/pre-commit", "");
  p.Write(".gitlab-ci.yml", "");
  p.Write("pyproject.toml", "[tool.pytest.ini_options]\n");
  const std::vector<std::string> before = Tree(p.dir());
  RunResult r = p.Run({"discover"});
  EXPECT_EQ(r.out, Header(p) +
                       "✓ ADRs found:      3     (docs/adr/platform, docs/adr/web)\n"
                       "✓ REQs found:      1     (docs/reqs)\n"
                       "✓ Roadmaps found:  2     (docs/roadmaps — by_agent mode)\n"
                       "✓ Agents detected: dev, ops\n"
                       "⚠ No vorlane.yaml — run with --init to generate one\n"
                       "✓ .vorlane-log found\n"
                       "✓ Hooks: husky\n"
                       "✓ CI: gitlab-ci\n"
                       "Suggested test framework: pytest (add to vorlane.yaml as "
                       "agent_conventions: if correct)\n"
                       "\n"
                       "Governance Score: 80/100\n");
  EXPECT_EQ(r.status, 0);
  // A report-only run must not create or change any file.
  EXPECT_EQ(Tree(p.dir()), before);

  // A flat layout says so; declared folders come as written.
  TempProject flat;
  // Declared `adr_dirs` and `roadmap_dir` are used as written, and a roadmap folder with a state
  // directly below it is reported as flat.
  flat.Write("vorlane.yaml", "adr_dirs:\n  - decisions\nroadmap_dir: plans\n");
  flat.Write("decisions/ADR-1.md", "");
  flat.Write("plans/backlog/x.md", "");
  RunResult f = flat.Run({"discover"});
  EXPECT_NE(f.out.find("✓ ADRs found:      1     (decisions)\n"
                       "⚠ No REQs found\n"
                       "✓ Roadmaps found:  1     (plans — flat)\n"
                       "✓ vorlane.yaml found\n"),
            std::string::npos)
      << f.out;
}

// Both .gitlab-ci.yml and a GitHub workflow exist, yet the report and the configuration say
// github-actions. The `forge: github` value follows the origin remote. Without package.json or
// node on PATH, the hooks go through lefthook, which is absent here, so only the warning is
// printed.
TEST(Discover, InitWritesTheConfigurationAndInstallsTheGates) {
  TempProject p;
  p.GitInit();
  p.Git({"remote", "add", "origin", "git@github.com:acme/shop.git"});
  p.Write(".gitlab-ci.yml", "");
  p.Write(".github/workflows/ci.yml", "");
  p.Write("docs/adr/ADR-1.md", "");
  p.Write("docs/roadmaps/done/shipped.md", "");
  p.Write("CLAUDE.md", "# Shop\n");
  FakeBin bin(p);
  // No fakes are added, so PATH holds only the git link. Any installer the tool tried to start
  // would be missing, and bin.Calls() stays empty.
  RunResult r = p.Run({"discover", "--init"}, {.env = {bin.Path()}});
  EXPECT_EQ(r.out, Header(p) +
                       "✓ ADRs found:      1     (docs/adr)\n"
                       "⚠ No REQs found\n"
                       "✓ Roadmaps found:  1     (docs/roadmaps — flat)\n"
                       "⚠ No vorlane.yaml — run with --init to generate one\n"
                       "⚠ No .vorlane-log — run with --bootstrap-log to create retroactive "
                       "history\n"
                       "⚠ No hook framework detected\n"
                       "✓ CI: github-actions\n"
                       "\n"
                       "Governance Score: 40/100\n"
                       "\n"
                       "✓ vorlane.yaml generated\n"
                       "✓ lefthook.yml created\n"
                       "⚠ lefthook not found in PATH — run 'lefthook install' after installing "
                       "it\n"
                       "  ✓ scripts/vorlane-attention-signal.sh\n"
                       "  ✓ scripts/vorlane-attention-cleanup.sh\n"
                       "  ✓ scripts/vorlane-credential-guard.sh\n"
                       "  ✓ scripts/vorlane-git-branch-guard.sh\n"
                       "✓ governance gates installed\n"
                       "✓ vorlane rules injected into agent config files\n"
                       "  ✓ agent hooks configurados\n"
                       "\n"
                       "Próximo passo — inicie com o guia de arquitetura:\n"
                       "\n"
                       "  claude\n"
                       "\n"
                       "  Execute /vorlane:architect no chat do seu assistente de IA.\n"
                       "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // `req_dir: docs/req` is written although no REQs were found. `lenient_until` is 30 days from
  // today, so the expected text is built at run time.
  EXPECT_EQ(p.Read("vorlane.yaml"),
            "# vorlane configuration — gerado por vorlane discover\n"
            "# governance_mode: lenient permite validação não-bloqueante durante onboarding\n"
            "# lenient_until: prazo obrigatório; ausência reverte para strict automaticamente\n"
            "\n"
            "governance_mode: lenient\n"
            "lenient_until: " + DateFromToday(30) + "\n"
            "\n"
            "adr_dirs:\n"
            "  - docs/adr\n"
            "req_dir: docs/req\n"
            "roadmap_dir: docs/roadmaps\n"
            "roadmap_namespacing: flat\n"
            "hooks: none\n"
            "ci: github-actions\n"
            "forge: github\n");
  EXPECT_EQ(p.Read("scripts/vorlane-validate.sh"),
            "#!/usr/bin/env bash\nset -euo pipefail\nvorlane validate\n");
  EXPECT_NE(p.Read(".github/workflows/vorlane-validate.yml").find("governance-go-install:"),
            std::string::npos);
  // The rules are added to the existing CLAUDE.md while its original heading is kept.
  EXPECT_NE(p.Read("CLAUDE.md").find("# Shop\n"), std::string::npos);
  EXPECT_TRUE(p.Exists(".claude/settings.json"));
  EXPECT_EQ(bin.Calls(), "");
  // The configuration it wrote is one the rest of the tool reads.
  EXPECT_EQ(p.Run({"validate"}, {.env = {bin.Path()}}).err.find("YAML malformado"), std::string::npos);

  // Where vorlane.yaml exists nothing is written, the log included.
  const std::vector<std::string> before = Tree(p.dir());
  const std::string config = p.Read("vorlane.yaml");
  // `--bootstrap-log` is passed as well; the unchanged tree proves that the refusal also stops the
  // log from being written.
  RunResult again = p.Run({"discover", "--init", "--bootstrap-log"}, {.env = {bin.Path()}});
  EXPECT_EQ(again.status, 0);
  const std::string refused =
      "\nGovernance Score: 60/100\n"
      "\n⚠ vorlane.yaml already exists — remove it first if you want to regenerate\n";
  // Guards the substr below: a shorter output would make the offset wrap around.
  ASSERT_GE(again.out.size(), refused.size());
  EXPECT_EQ(again.out.substr(again.out.size() - refused.size()), refused);
  EXPECT_EQ(Tree(p.dir()), before);
  EXPECT_EQ(p.Read("vorlane.yaml"), config);
}

// Each case gives the printed lines between "✓ vorlane.yaml generated" and the first script line,
// plus the fake calls they cause. With package.json, npm and then npx run. With node alone, only
// npx runs. With neither, lefthook runs. A failure's message is taken from the program's output
// with surrounding spaces trimmed, and a missing program leaves it empty.
TEST(Discover, InstallersRunThroughTheFakes) {
  const std::string kHuskyDone = "✓ vorlane entry added to .husky/pre-commit\n";
  struct Case {
    const char* name;
    bool package_json;
    // Each pair is written by FakeBin::Add as one script in the fake bin folder.
    std::vector<std::pair<std::string, std::string>> fakes;  // program → body
    std::vector<std::pair<std::string, std::string>> env;
    // The husky cases end with kHuskyDone; the lefthook cases print no such line.
    std::string printed;  // between "✓ vorlane.yaml generated" and the scripts
    // The exact text of the fake call log: "" means no fake was started.
    std::string calls;
  } cases[] = {
      {"package.json: npm and npx",
       true,
       {{"npm", "echo added 1 package"}, {"npx", ""}},
       {},
       "✓ husky installed via npm\n✓ husky initialized\n" + kHuskyDone,
       "npm install --save-dev husky\nnpx husky init\n"},
      {"npm fails, npx still runs",
       true,
       {{"npm", "echo '  npm ERR! 404  ' >&2; exit 1"}, {"npx", "echo ok"}},
       {},
       "⚠ npm install husky failed: npm ERR! 404\n✓ husky initialized\n" + kHuskyDone,
       "npm install --save-dev husky\nnpx husky init\n"},
      {"neither installer on PATH",
       true,
       {},
       {},
       "⚠ npm install husky failed: \n⚠ npx husky init failed: \n" + kHuskyDone,
       ""},
      {"node without package.json: npx",
       false,
       {{"node", ""}, {"npx", "echo cannot init; exit 2"}},
       {},
       "ℹ node detected — using husky via npx (no package.json required)\n"
       "⚠ npx husky init failed: cannot init\n"
       "  → install husky manually: npx husky init\n" +
           kHuskyDone,
       "npx husky init\n"},
      {"no node: lefthook",
       false,
       {{"lefthook", "echo sync hooks"}},
       {},
       "✓ lefthook.yml created\n✓ lefthook install ran successfully\n",
       "lefthook install\n"},
      {"lefthook install fails",
       false,
       {{"lefthook", "echo no git dir >&2; exit 1"}},
       {},
       "✓ lefthook.yml created\n⚠ lefthook install failed: no git dir\n",
       "lefthook install\n"},
      {"switched off: nothing starts, the lines stay",
       true,
       {{"npm", "exit 1"}, {"npx", "exit 1"}},
       {{"VORLANE_DISABLE_EXTERNAL_COMMANDS", "1"}},
       "✓ husky installed via npm\n✓ husky initialized\n" + kHuskyDone,
       ""},
      {"only exactly 1 switches off",
       false,
       {{"node", ""}, {"npx", ""}},
       {{"VORLANE_DISABLE_EXTERNAL_COMMANDS", "true"}},
       "ℹ node detected — using husky via npx (no package.json required)\n"
       "✓ husky initialized via npx\n" +
           kHuskyDone,
       "npx husky init\n"},
  };
  // Each case gets a fresh project and fake folder, so call logs and hook files from one case
  // cannot leak into the next.
  for (const Case& c : cases) {
    TempProject p;
    if (c.package_json) p.Write("package.json", "{}\n");
    FakeBin bin(p);
    for (const auto& [program, body] : c.fakes) bin.Add(program, body);
    RunOptions opts{.env = c.env};
    // PATH is appended after the case's own variables; the env vector is the whole environment
    // override list for the run.
    opts.env.push_back(bin.Path());
    RunResult r = p.Run({"discover", "--init"}, opts);
    EXPECT_EQ(r.status, 0) << c.name;
    const std::string from = "✓ vorlane.yaml generated\n";
    // `b` marks the first script line, so the slice checked below is exactly what the installer
    // step printed.
    const size_t a = r.out.find(from), b = r.out.find("  ✓ scripts/vorlane-attention-signal.sh");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.substr(a + from.size(), b - a - from.size()), c.printed) << c.name;
    EXPECT_EQ(bin.Calls(), c.calls) << c.name;
    // Only runs that report the husky entry are checked for the line added to .husky/pre-commit.
    if (c.printed.find(kHuskyDone) != std::string::npos) {
      EXPECT_EQ(p.Read(".husky/pre-commit"), "\nscripts/vorlane-validate.sh\n") << c.name;
    }
  }
}

// A settings.json whose "hooks" is an array makes hook injection fail. The run still exits 0,
// prints the warning right after the rules line, drops the "Próximo passo" guidance and leaves the
// file byte for byte as it was.
TEST(Discover, FailingHookInjectionWarnsAndSkipsTheNextSteps) {
  TempProject p;
  p.Write(".claude/settings.json", "{\"hooks\": []}\n");
  FakeBin bin(p);
  RunResult r = p.Run({"discover", "--init"}, {.env = {bin.Path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Próximo passo"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("agent hooks configurados"), std::string::npos) << r.out;
  // rfind picks the last "✓ vorlane rules" line, so the tail starts at the rules step no matter
  // what came before.
  const std::string tail = r.out.substr(r.out.rfind("✓ vorlane rules"));
  EXPECT_EQ(tail.rfind("✓ vorlane rules injected into agent config files\n  ⚠ agent hooks: ", 0), 0u)
      << tail;
  EXPECT_EQ(p.Read(".claude/settings.json"), "{\"hooks\": []}\n");
}

// Only .md files in done/ count: notes.txt and wip/c.md are skipped. Entries are sorted by name,
// so a-first comes before b-second although b-second was written first. Each entry uses the file's
// modification time to the minute, and the existing line is kept at the top.
TEST(Discover, BootstrapLogAddsOnlyNewLines) {
  TempProject p;
  p.Write("docs/roadmaps/done/b-second.md", "");
  p.Write("docs/roadmaps/done/a-first.md", "");
  p.Write("docs/roadmaps/done/notes.txt", "");
  p.Write("docs/roadmaps/wip/c.md", "");
  p.Write("docs/roadmaps/.vorlane-log", "2024-01-01 10:00  other.md  wip → done\n");
  for (const char* f : {"docs/roadmaps/done/a-first.md", "docs/roadmaps/done/b-second.md"})
    ASSERT_EQ(p.Exec({"touch", "-d", "2024-03-05 14:07:00", f}).status, 0);
  const std::string log = p.Path("docs/roadmaps/.vorlane-log");

  RunResult first = p.Run({"discover", "--bootstrap-log"});
  EXPECT_EQ(first.status, 0);
  const std::string done = "✓ bootstrap log written to " + log + " (2 new entries)\n";
  EXPECT_EQ(first.out.substr(first.out.size() - done.size()), done);
  const std::string expected =
      "2024-01-01 10:00  other.md  wip → done\n"
      "2024-03-05 14:07  a-first.md" + std::string(40, ' ') + "  backlog → done\n"
      "2024-03-05 14:07  b-second.md" + std::string(39, ' ') + "  backlog → done\n";
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log"), expected);

  // The second run finds both entries already in the log, adds none and leaves the file unchanged.
  RunResult second = p.Run({"discover", "--bootstrap-log"});
  EXPECT_NE(second.out.find("✓ .vorlane-log found\n"), std::string::npos);
  EXPECT_NE(second.out.find("(0 new entries)\n"), std::string::npos);
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log"), expected);
}

TEST(Discover, BootstrapLogWithoutLinesOrRoadmaps) {
  TempProject none;
  // With no roadmap folder the report is still printed in full. Only then does the error go to
  // stderr, with status 1.
  RunResult r = none.Run({"discover", "--bootstrap-log"});
  EXPECT_EQ(r.out, Header(none) + kEmptyReport);
  EXPECT_EQ(r.err, "Error: no roadmap dir detected — cannot bootstrap log\n");
  EXPECT_EQ(r.status, 1);

  // A roadmap directory without done: the log exists afterwards, empty.
  TempProject empty;
  // A roadmap folder with no done/ still gets a log: it is created empty and reports 0 new
  // entries.
  empty.Write("docs/roadmaps/wip/x.md", "");
  RunResult e = empty.Run({"discover", "--bootstrap-log"});
  EXPECT_EQ(e.status, 0);
  EXPECT_NE(e.out.find("(0 new entries)\n"), std::string::npos);
  EXPECT_TRUE(empty.Exists("docs/roadmaps/.vorlane-log"));
  EXPECT_EQ(empty.Read("docs/roadmaps/.vorlane-log"), "");
}

TEST(Discover, BootstrapLogFailuresAreReported) {
  // An append that cannot be written is an error naming the log, not a count.
  TempProject p;
  p.Write("docs/roadmaps/done/a.md", "");
  p.Write("docs/roadmaps/.vorlane-log", "");
  const std::string log = p.Path("docs/roadmaps/.vorlane-log");
  // `ulimit -f 0` makes any write that grows a file fail with EFBIG ("file too large"). `trap ''
  // XFSZ` ignores the signal that would otherwise kill the process, so vorlane sees the error. The
  // binary is passed as $0 and started with exec.
  RunResult full = p.Exec({"sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" discover --bootstrap-log",
                           VorlaneBinary()});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "Error: writing log: write " + log + ": file too large\n");
  EXPECT_EQ(full.out.find("bootstrap log written"), std::string::npos);
  // The failed append leaves the existing empty log as it was, and no entry count is printed.
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log"), "");

  // A roadmap directory declared outside the project is read, but its log is
  // never written there.
  TempProject outside;
  const std::string elsewhere = outside.root() + "/elsewhere";
  // An absolute roadmap_dir under root() but outside the project folder is still scanned.
  outside.Write("vorlane.yaml", "roadmap_dir: " + elsewhere + "\n");
  std::filesystem::create_directories(elsewhere + "/done");
  RunResult o = outside.Run({"discover", "--bootstrap-log"});
  EXPECT_EQ(o.status, 1);
  // The refusal appears twice on stderr, first with the "vorlane:" prefix and then as the
  // command's "Error:" line, and the run exits 1.
  EXPECT_EQ(o.err, "vorlane: refusing write to " + elsewhere + "/.vorlane-log: path \"" + elsewhere +
                       "/.vorlane-log\" escapes root\n"
                       "Error: refusing write to " + elsewhere + "/.vorlane-log: path \"" +
                       elsewhere + "/.vorlane-log\" escapes root\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/.vorlane-log"));
}

}  // namespace
}  // namespace vorlane::testing
