/*
 * Tests for the project scan and the YAML it generates. Each test builds a throwaway project tree
 * in a TempDir, runs Scan on it and checks the ScanResult fields or the GenerateYAML text. Tests
 * that depend on the date pin runenv::now through ScopedToday for their scope. The forge test runs
 * real git commands in the tree. The cases also fix the scan's precedence rules: which REQ folder
 * wins, which hook manager, CI system and test framework win when several markers coexist, and
 * which files the counts take in.
 */
#include "discover/scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/process.h"
#include "base/runenv.h"
#include "base/testutil.h"
#include "config/readers.h"

namespace vorlane::discover {
namespace {

using testutil::TempDir;

// Records a failed scan as a test failure but returns an empty ScanResult instead of aborting, so
// the remaining expectations of the test still run and report.
ScanResult MustScan(const std::string& dir) {
  Result<ScanResult> r = Scan(dir);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : ScanResult{};
}

/// runenv::now at noon local time on the given day, for one test.
class ScopedToday {
 public:
  // Saves the current clock first so the destructor can put it back. A tm_isdst of -1 lets mktime
  // decide whether daylight time applies, and noon keeps the calendar day unchanged even if that
  // decision moves the time by an hour.
  ScopedToday(int year, int month, int day) : old_(runenv::now) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const auto t = std::chrono::system_clock::from_time_t(mktime(&tm));
    // Every later read of runenv::now inside the scope gets this same instant.
    runenv::now = [t] { return t; };
  }
  ~ScopedToday() { runenv::now = old_; }

 private:
  std::function<std::chrono::system_clock::time_point()> old_;
};

TEST(Scan, EmptyDirectoryFindsNothingAndGetsTheDefaults) {
  TempDir t;
  ScanResult r = MustScan(t.dir);
  EXPECT_TRUE(r.ADRDirs.empty());
  EXPECT_EQ(r.REQDir, "");
  EXPECT_EQ(r.RoadmapDir, "");
  EXPECT_EQ(r.RoadmapNamespacing, "");
  EXPECT_TRUE(r.Agents.empty());
  EXPECT_EQ(r.ADRCount + r.REQCount + r.RoadmapCount + r.Score, 0);
  EXPECT_FALSE(r.HasConfig);
  EXPECT_FALSE(r.HasLog);
  EXPECT_EQ(r.Hooks, "none");
  EXPECT_EQ(r.CI, "none");
  EXPECT_EQ(r.Forge, "");
  EXPECT_EQ(r.TestFramework, "");

  // Pinned after the scan, since only GenerateYAML reads the date: 2025-01-31 plus 30 days passes
  // the 28-day February and lands on 2025-03-02.
  ScopedToday today(2025, 1, 31);
  // With nothing found, the directories fall back to the defaults, roadmap_namespacing keeps an
  // empty value, and no agents or forge line appears.
  EXPECT_EQ(GenerateYAML(r),
            "# vorlane configuration — gerado por vorlane discover\n"
            "# governance_mode: lenient permite validação não-bloqueante durante onboarding\n"
            "# lenient_until: prazo obrigatório; ausência reverte para strict automaticamente\n"
            "\n"
            "governance_mode: lenient\n"
            "lenient_until: 2025-03-02\n"
            "\n"
            "adr_dirs:\n"
            "  - docs/adr\n"
            "req_dir: docs/req\n"
            "roadmap_dir: docs/roadmaps\n"
            "roadmap_namespacing: \n"
            "hooks: none\n"
            "ci: none\n");
}

TEST(GenerateYAML, LenientDeadlineIsThirtyCalendarDaysOn) {
  // A fixed time zone, so the local calendar day the deadline counts from does not depend on the
  // machine running the test.
  testutil::ScopedTZ tz("America/Sao_Paulo");
  struct Case {
    int y, m, d;
    const char* want;
  } cases[] = {
      {2025, 1, 31, "lenient_until: 2025-03-02\n"},
      {2024, 1, 31, "lenient_until: 2024-03-01\n"},
      {2025, 12, 15, "lenient_until: 2026-01-14\n"},
  };
  // The leap year case: from 2024-01-31 the 29-day February gives 2024-03-01. From 2025-12-15 the
  // count crosses the year into 2026-01-14.
  for (const Case& c : cases) {
    ScopedToday today(c.y, c.m, c.d);
    EXPECT_NE(GenerateYAML(ScanResult{}).find(c.want), std::string::npos) << c.want;
  }
}

TEST(GenerateYAML, FolderNamesYAMLWouldMisreadAreQuotedAndReadBackUnchanged) {
  ScanResult r;
  r.ADRDirs = {"docs/adr/a: b", "docs/adr/x #1", "docs/adr/plain"};
  r.REQDir = "- reqs";
  r.RoadmapDir = "road: maps";
  r.RoadmapNamespacing = "by_agent";
  // A leading dash would read as a list item, so "-ops" must come out quoted while "dev" stays
  // bare, as the expectation below checks.
  r.Agents = {"-ops", "dev"};
  r.Hooks = "husky";
  r.CI = "gitlab-ci";
  r.Forge = "gitlab";
  const std::string y = GenerateYAML(r);
  EXPECT_NE(y.find("  - docs/adr/plain\n"), std::string::npos) << y;
  EXPECT_NE(y.find("\nagents:\n  - \"-ops\"\n  - dev\nhooks: husky\nci: gitlab-ci\nforge: gitlab\n"),
            std::string::npos)
      << y;
  // Parsing the output back must return the exact folder texts, so any quoting added for a colon,
  // " #" or a leading dash is undone by the reader.
  config::ProjectDirs back = config::ParseDirsFromContent(y);
  EXPECT_EQ(back.ADRDirs, r.ADRDirs);
  EXPECT_EQ(back.REQDir, r.REQDir);
  EXPECT_EQ(back.RoadmapDir, r.RoadmapDir);
}

TEST(Scan, REQDirectoryCandidatesInOrder) {
  struct Case {
    std::vector<const char*> dirs;
    const char* want;
  } cases[] = {
      {{"docs/requirements", "docs/reqs"}, "docs/requirements"},
      {{"docs/requirements", "docs/reqs", "docs/req"}, "docs/req"},
      {{"docs/requisições"}, "docs/requisições"},
      {{"docs/reqs"}, "docs/reqs"},
  };
  for (const Case& c : cases) {
    TempDir t;
    for (const char* d : c.dirs) std::filesystem::create_directories(t / d);
    // The one REQ file sits in a sub-folder of the first listed folder. The count therefore shows
    // both that the walk is recursive and which folder was picked: it is 1 only when the pick is
    // that first folder. The cases fix the precedence docs/req over docs/requirements over
    // docs/reqs.
    t.Write(std::string(c.dirs.front()) + "/sub/REQ-1.md", "");
    ScanResult r = MustScan(t.dir);
    EXPECT_EQ(r.REQDir, c.want);
    EXPECT_EQ(r.REQCount, std::string(c.want) == c.dirs.front() ? 1 : 0) << c.want;
  }
}

TEST(Scan, ADRFoldersFoundOnDiskOrDeclared) {
  TempDir t;
  t.Write("docs/adr/ADR-1-top.md", "");
  t.Write("docs/adr/team/adr-7-x.md", "");
  t.Write("docs/adr/team/ADR-8.md", "");
  // Of the four files in team only adr-7-x.md and ADR-8.md count: the prefix matches in either
  // letter case, but the upper-case .MD extension and a name without the prefix do not.
  t.Write("docs/adr/team/ADR-7.MD", "");
  t.Write("docs/adr/team/notes.md", "");

  // Without vorlane.yaml the sub-folders stand for the tree; the file lying
  // directly in docs/adr is left out.
  ScanResult found = MustScan(t.dir);
  EXPECT_EQ(found.ADRDirs, std::vector<std::string>{"docs/adr/team"});
  EXPECT_EQ(found.ADRCount, 2);

  // A vorlane.yaml without adr_dirs declares the default folder, walked whole.
  t.Write("vorlane.yaml", "wip_limit: 3\n");
  ScanResult declared = MustScan(t.dir);
  EXPECT_EQ(declared.ADRDirs, std::vector<std::string>{"docs/adr"});
  // Walking docs/adr whole adds ADR-1-top.md to the two in team.
  EXPECT_EQ(declared.ADRCount, 3);
  EXPECT_TRUE(declared.HasConfig);

  // Declared folders that do not exist are dropped; overlapping ones count
  // each file once.
  t.Write("vorlane.yaml", "adr_dirs:\n  - gone\n  - docs/adr\n  - docs/adr/team\n");
  ScanResult overlap = MustScan(t.dir);
  EXPECT_EQ(overlap.ADRDirs, (std::vector<std::string>{"docs/adr", "docs/adr/team"}));
  // docs/adr/team lies inside docs/adr, yet its two files are not counted twice, giving 3, not 5.
  EXPECT_EQ(overlap.ADRCount, 3);
}

TEST(Scan, RoadmapLayoutAgentsAndCounts) {
  TempDir t;
  t.Write("docs/roadmaps/ops/done/a.md", "");
  t.Write("docs/roadmaps/ops/wip/deep/nested/b.md", "");
  // analyzing is not one of the five lifecycle folders. So never.md is not counted, and a folder
  // holding only analyzing (idle here) is no agent.
  t.Write("docs/roadmaps/ops/analyzing/never.md", "");
  t.Write("docs/roadmaps/dev/backlog/c.md", "");
  t.Write("docs/roadmaps/dev/backlog/c.MD", "");
  t.Write("docs/roadmaps/idle/analyzing/d.md", "");
  t.Write("docs/roadmaps/.vorlane-log", "");
  std::filesystem::create_directories(t / "elsewhere/wip");
  t.Write("elsewhere/wip/e.md", "");
  // A link to a folder is neither an agent nor walked into.
  std::filesystem::create_directory_symlink(t / "elsewhere", t / "docs/roadmaps/linked");
  // The linked wip folder under dev is not walked, so e.md is not counted. RoadmapCount is a.md,
  // the nested b.md and c.md, while c.MD is skipped for its extension.
  std::filesystem::create_directory_symlink(t / "elsewhere/wip", t / "docs/roadmaps/dev/wip");

  ScanResult r = MustScan(t.dir);
  EXPECT_EQ(r.RoadmapDir, "docs/roadmaps");
  EXPECT_EQ(r.RoadmapNamespacing, "by_agent");
  EXPECT_EQ(r.Agents, (std::vector<std::string>{"dev", "ops"}));
  EXPECT_EQ(r.RoadmapCount, 3);
  EXPECT_TRUE(r.HasLog);

  TempDir flat;
  flat.Write("docs/roadmaps/done/a.md", "");
  flat.Write("docs/roadmaps/analyzing/b.md", "");
  flat.Write("docs/roadmaps/only-analyzing/analyzing/c.md", "");
  ScanResult f = MustScan(flat.dir);
  // Lifecycle folders directly under the roadmap dir make the layout flat. done/a.md is the one
  // counted file: analyzing/b.md is outside the five folders, and only-analyzing does not turn the
  // layout into by_agent.
  EXPECT_EQ(f.RoadmapNamespacing, "flat");
  EXPECT_TRUE(f.Agents.empty());
  EXPECT_EQ(f.RoadmapCount, 1);
  EXPECT_FALSE(f.HasLog);
}

TEST(Scan, DeclaredRoadmapDirectoryWinsWhenItExists) {
  TempDir t;
  t.Write("plans/done/a.md", "");
  t.Write("docs/roadmaps/done/b.md", "");
  t.Write("docs/roadmaps/done/c.md", "");
  t.Write("vorlane.yaml", "roadmap_dir: plans\n");
  EXPECT_EQ(MustScan(t.dir).RoadmapDir, "plans");
  // A declared folder that does not exist is ignored, and the default docs/roadmaps is used with
  // its two files counted.
  t.Write("vorlane.yaml", "roadmap_dir: missing\n");
  ScanResult r = MustScan(t.dir);
  EXPECT_EQ(r.RoadmapDir, "docs/roadmaps");
  EXPECT_EQ(r.RoadmapCount, 2);
}

TEST(Scan, DetectsHookManagerCIAndTestFramework) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;  // name → content; "/" ending: folder
    const char* hooks;
    const char* ci;
    const char* test;
  } cases[] = {
      {{{".lefthook.yml", ""}, {".husky/", ""}}, "lefthook", "none", ""},
      {{{".husky", "a file"}, {".pre-commit-config.yaml", ""}}, "pre-commit", "none", ""},
      {{{".husky/", ""}}, "husky", "none", ""},
      {{{".github/workflows/", ""}, {".gitlab-ci.yml", ""}}, "none", "github-actions", ""},
      {{{".gitlab-ci.yml", ""}}, "none", "gitlab-ci", ""},
      {{{"jest.config.ts", ""}, {"vitest.config.js", ""}}, "none", "none", "jest"},
      {{{"vitest.config.ts", ""}}, "none", "none", "vitest"},
      {{{"pyproject.toml", "[tool.pytest.ini_options]\n"}}, "none", "none", "pytest"},
      {{{"setup.cfg", "[tool:pytest]\n"}}, "none", "none", "pytest"},
      {{{"go.mod", "module x\n"}, {"pkg/a.go", ""}}, "none", "none", ""},
      {{{"go.mod", "module x\n"}, {"pkg/deep/a_test.go", ""}}, "none", "none", "go test"},
  };
  // Where a case lists two markers it fixes a precedence: lefthook over husky, GitHub workflows
  // over .gitlab-ci.yml, jest over vitest. A plain file named .husky is not taken as husky. go
  // test needs a _test.go file, found even in a nested folder; go.mod alone is not enough.
  for (const Case& c : cases) {
    TempDir t;
    for (const auto& [name, content] : c.files) {
      std::string n = name;
      if (n.back() == '/')
        std::filesystem::create_directories(t / n);
      else
        t.Write(n, content);
    }
    ScanResult r = MustScan(t.dir);
    EXPECT_EQ(r.Hooks, c.hooks) << c.files.front().first;
    EXPECT_EQ(r.CI, c.ci) << c.files.front().first;
    EXPECT_EQ(r.TestFramework, c.test) << c.files.front().first;
  }
}

TEST(Scan, ForgeFromTheOriginRemoteBeforeTheCIFiles) {
  auto git = [](const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"git", "-C", dir});
    process::Options opts;
    // GIT_ variables from the environment running the tests are removed so they cannot point the
    // commands at another repository. The ASSERT only leaves this lambda.
    opts.remove_env_prefixes = {"GIT_"};
    Result<process::Output> r = process::Run(args, opts);
    ASSERT_TRUE(r.ok() && r->exit_code == 0);
  };
  TempDir t;
  t.Write(".gitlab-ci.yml", "");
  git(t.dir, {"init", "-q"});
  // With no origin remote, the .gitlab-ci.yml file decides the forge.
  EXPECT_EQ(MustScan(t.dir).Forge, "gitlab");
  git(t.dir, {"remote", "add", "origin", "https://github.com/acme/app.git"});
  // An origin on github.com takes precedence over the CI file.
  EXPECT_EQ(MustScan(t.dir).Forge, "github");
  git(t.dir, {"remote", "set-url", "origin", "git@git.example.com:acme/app.git"});
  // An origin on a host that names no forge gives the CI file's answer again.
  EXPECT_EQ(MustScan(t.dir).Forge, "gitlab");

  TempDir none;
  // No remote and no CI file leave the forge empty.
  EXPECT_EQ(MustScan(none.dir).Forge, "");
}

TEST(Scan, ScoreCountsFivePresences) {
  TempDir t;
  t.Write("docs/adr/ADR-1.md", "");
  t.Write("docs/req/REQ-1.md", "");
  t.Write("docs/roadmaps/done/r.md", "");
  // Three of the five presences (ADRs, REQs, roadmaps) at 20 points each give 60. The log file and
  // vorlane.yaml, even empty, add the last 40.
  EXPECT_EQ(MustScan(t.dir).Score, 60);
  t.Write("docs/roadmaps/.vorlane-log", "");
  t.Write("vorlane.yaml", "");
  EXPECT_EQ(MustScan(t.dir).Score, 100);
}

}  // namespace
}  // namespace vorlane::discover
