/*
 * Tests the CLAUDE.md composer and writer. composeClaudeMD is checked with a fixed date for the
 * text each setting chooses, for the spacing around headings and for the order of its sections.
 * generateClaudeMD is run with a temporary directory as the working directory and a fixed clock,
 * to check the first write, a later refresh of the rules block only, the file mode, and the
 * refusal of a symbolic link.
 */
#include "harness/claudemd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/runenv.h"
#include "base/testutil.h"
#include "harness/rules.h"

namespace vorlane::harness {
namespace {

using testutil::TempDir;

// A substring test, used both for fragments that must appear and for fragments that must not.
bool Has(const std::string& doc, const std::string& part) {
  return doc.find(part) != std::string::npos;
}

TEST(ClaudeMD, SettingsShapeTheDocument) {
  // Each case names what it covers, the configuration, the fragments the document must hold and
  // the fragments it must not hold.
  struct Case {
    const char* name;
    ScaffoldConfig cfg;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Unset fields keep ScaffoldConfig's defaults. The cases show that an empty name gives
  // my-project, and that a package manager of none gives npm for the front end. An unknown back
  // end gives empty command texts and a "- [ ] `` passes" line, and unknown hook or CI values give
  // the unconfigured texts. A pnpm front and back end list the build line twice. With by_agent,
  // one non-empty agent adds no --agent flags, and empty agent names are left out of the list.
  const std::vector<Case> cases = {
      {"no name, no stack, no hook, no gate",
       {.ProjectName = "", .Frontend = "none", .Backend = "none", .Hooks = "none", .CI = "none"},
       {"# my-project — Claude Code Instructions\n\n",
        "Before every commit:\n- [ ] `vorlane validate` passes with zero violations\n\n## Git "
        "hooks\n",
        "## Git hooks\n\nNo git hook configured. Run `vorlane validate` manually before every "
        "commit.\n\n",
        "## CI gate\n\nNo CI gate configured.\n\n"},
       {"## Frontend", "## Backend"}},
      {"front end without a package manager",
       {.ProjectName = "shop", .Frontend = "react", .PkgManager = "none", .Hooks = "husky",
        .CI = "github-actions"},
       {"# shop — Claude Code Instructions\n",
        "## Frontend\n\nStack: react\nPackage manager: npm\n\nBuild commands:\n"
        "  npm run build     # build\n  npm run dev       # dev server\n"
        "  npm run test      # tests\n\nRules:\n"
        "- Build must pass (`npm run build`) before marking any ML as done\n"
        "- Run `vorlane validate` before committing frontend changes\n\n## Pre-commit",
        "zero violations\n- [ ] `npm run build` passes\n\n",
        "Git hook configured in `.husky/pre-commit` — runs `vorlane validate` automatically.\n",
        "`.github/workflows/vorlane-gate.yml` runs `vorlane validate` on every pull request to "
        "main.\n"},
       {"## Backend"}},
      {"node back end through pnpm, with a front end",
       {.Frontend = "vue", .Backend = "node", .PkgManager = "pnpm", .Hooks = "lefthook",
        .CI = "gitlab-ci"},
       {"## Backend\n\nStack: node\n\nBuild commands:\n  pnpm run build   # build / compile "
        "check\n  pnpm test   # tests\n  pnpm run lint   # lint / vet\n\nRules:\n"
        "- Build must pass before marking any ML as done\n"
        "- Run `vorlane validate` before committing backend changes\n\n## Pre-commit",
        "zero violations\n- [ ] `pnpm run build` passes\n- [ ] `pnpm run build` passes\n\n",
        "Git hook configured in `lefthook.yml` — runs `vorlane validate` automatically.\n",
        "`.gitlab-ci-vorlane.yml` runs `vorlane validate` on every merge request.\n"},
       {}},
      {"a back end without commands",
       {.Backend = "rust", .Hooks = "pre-commit", .CI = "jenkins"},
       {"Stack: rust\n\nBuild commands:\n     # build / compile check\n     # tests\n"
        "     # lint / vet\n",
        "zero violations\n- [ ] `` passes\n\n", "No git hook configured.", "No CI gate configured."},
       {"## Frontend"}},
      {"python and go commands",
       {.Backend = "python"},
       {"  python3 -c \"import pathlib, py_compile; [py_compile.compile(str(p), doraise=True) for "
        "p in pathlib.Path('.').rglob('*.py') if '.venv' not in p.parts and 'venv' not in "
        "p.parts]\"   # build / compile check\n  python -m pytest   # tests\n"
        "  ruff check .   # lint / vet\n"},
       {}},
      {"one agent is not a team",
       {.RoadmapNamespacing = "by_agent", .Agents = {"alice", ""}},
       {"| `vorlane req new \"title\"` | Create REQ with linked roadmap |\n"
        "| `vorlane roadmap new` | Create standalone roadmap without a REQ (`req new` is "
        "preferred) |\n"},
       {"--agent"}},
      {"agents by name, the empty one skipped",
       {.RoadmapNamespacing = "by_agent", .Agents = {"alice", "", "bob"}},
       {"| `vorlane adr new \"title\"` | Create ADR |\n"
        "| `vorlane req new --agent <agent> \"title\"` | Create REQ with linked roadmap "
        "(`--agent` required; agents: alice, bob) |\n"
        "| `vorlane roadmap new --agent <agent>` | Create standalone roadmap without a REQ "
        "(`req new` is preferred) |\n"
        "| `vorlane roadmap move <name> <state>` | Move roadmap state |\n"
        "| `vorlane validate` | Governance validation gate |\n"
        "| `vorlane status` | Show governance status |\n\n"},
       {}},
  };
  // Every case uses the same date, so only the configuration differs between documents.
  for (const Case& c : cases) {
    const std::string doc = composeClaudeMD(c.cfg, "2024-03-10");
    for (const std::string& p : c.present) EXPECT_TRUE(Has(doc, p)) << c.name << "\n" << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(Has(doc, a)) << c.name << "\n" << a;
    // Every heading is followed by one empty line, sections are separated by
    // one, and the document ends with its last line.
    EXPECT_FALSE(Has(doc, "\n\n\n")) << c.name;
    // The blank line is part of the expected ending, so the last section keeps the spacing rule
    // too.
    EXPECT_TRUE(doc.ends_with("\n\nDepth is on demand from the user.\n")) << c.name;
    // at is the newline before each second-level heading, and eol is the newline that ends that
    // heading's line.
    for (size_t at = doc.find("\n## "); at != std::string::npos; at = doc.find("\n## ", at + 1)) {
      size_t eol = doc.find('\n', at + 1);
      // The heading's newline must be followed by another one, which gives the empty line under
      // the heading.
      EXPECT_EQ(doc.substr(eol, 2), "\n\n") << c.name << " at " << doc.substr(at, 40);
      // The character before at must also be a newline; with the check for three newlines in a
      // row, this allows exactly one blank line before each heading.
      EXPECT_EQ(doc.substr(at - 1, 1), "\n") << c.name << " before " << doc.substr(at, 40);
    }
  }
}

TEST(ClaudeMD, SectionsInTheirOrder) {
  // React and go are both set, so the Frontend and Backend sections and both build lines of the
  // checklist appear.
  const std::string doc = composeClaudeMD({.Frontend = "react", .Backend = "go"}, "2024-03-10");
  // Some entries pin exact text between the headings, such as the "6a." sub-rule and rule 7 built
  // from globalADRRule().
  const std::vector<std::string> headings = {
      "# my-project — Claude Code Instructions\n\n> Generated by vorlane on 2024-03-10. Update "
      "this file as the project evolves.\n\n## Project overview\n\n"
      "<!-- Describe what this project does in 2-3 sentences. -->\n\n",
      "## Governance chain\n\n```\nADR → REQ → ROADMAP → backlog / analyzing / wip / blocked / "
      "done / abandoned\n```\n\n",
      "## Agent rules (mandatory)\n", "\n6a. **", "\n7. " + std::string(globalADRRule()) + "\n\n",
      "## Slash commands (Claude Code)\n\n| Command | When to use |\n|---|---|\n"
      "| `/vorlane:implement <req>` | **Start here** — orchestrates full implementation flow |\n",
      "| `/vorlane:barrier` | Run the wave-release checklist before liberating the next wave |\n\n",
      "## CLI commands (terminal / CI)\n", "## Architecture Directives (mandatory)\n",
      "## Frontend\n", "## Backend\n", "## Pre-commit checklist\n",
      "- [ ] `go build ./...` passes\n- [ ] `npm run build` passes\n", "## Git hooks\n",
      "## CI gate\n", "## Branch strategy\n", "## Definition of done\n",
      "## Requirement scope\n", "## State requirements\n", "## Roadmap format\n",
      "## When governance is not required\n", "## Production incidents\n",
      "## Iterative prototyping\n", "## Autopilot\n", "## Architect responses\n"};
  // Each fragment is searched from the end of the previous match, so the test passes only when all
  // fragments occur in this order without overlapping.
  size_t at = 0;
  for (const std::string& h : headings) {
    size_t found = doc.find(h, at);
    ASSERT_NE(found, std::string::npos) << h;
    at = found + h.size();
  }
}

// Each test runs inside a fresh temporary directory as the working directory, with runenv::now
// replaced by a fixed instant; TearDown restores both.
class GenerateClaudeMD : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a 4096-byte buffer, getcwd fails and set-up stops if the path is any longer.
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(::chdir(t_.dir.c_str()), 0);
    saved_now_ = runenv::now;
    // 2024-03-09 23:30 UTC: already the 10th fourteen hours east.
    runenv::now = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1710027000));
    };
  }
  // TearDown moves back out of the directory before the fixture, and with it TempDir t_, is
  // destroyed.
  void TearDown() override {
    runenv::now = saved_now_;
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
  }
  // t_ is built before SetUp runs, so its directory already exists when SetUp changes into it.
  TempDir t_;
  std::string old_cwd_;
  decltype(runenv::now) saved_now_;
};

TEST_F(GenerateClaudeMD, WritesTheDocumentOnceThenOnlyItsBlock) {
  // In a zone fourteen hours east, the fixed instant falls on the date given to composeClaudeMD
  // below, so the written date must come from local time and not from UTC.
  testutil::ScopedTZ tz("XYZ-14");
  // The conventions in vorlane.yaml feed the rules block; changing them later shows that the block
  // is rebuilt.
  t_.Write("vorlane.yaml", "agent_conventions: Keep handlers thin.\n");
  const ScaffoldConfig cfg{.ProjectName = "shop"};
  std::ostringstream out;
  ASSERT_TRUE(generateClaudeMD(cfg, out).ok());
  EXPECT_EQ(out.str(), "  ✓ CLAUDE.md\n");
  const std::string doc = composeClaudeMD(cfg, "2024-03-10");
  const std::string first = t_.Read("CLAUDE.md");
  // A new file holds the document, an empty line, the rules block for this root and a closing
  // newline.
  EXPECT_EQ(first, doc + "\n" + rulesBlockForRoot(t_.dir) + "\n");
  // Masking with perms::all compares only the permission bits; 0644 is the mode a new file gets.
  EXPECT_EQ(std::filesystem::status(t_ / "CLAUDE.md").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));

  // A later set-up with other settings keeps the document and the user's
  // edit, and refreshes the block from the configuration as it is now.
  t_.Write("CLAUDE.md", first + "my own note\n");
  t_.Write("vorlane.yaml", "agent_conventions: Use the repository pattern.\n");
  ASSERT_TRUE(generateClaudeMD({.ProjectName = "other", .Backend = "go"}, out).ok());
  // The expected text still uses doc from the first configuration, and the user's note stays after
  // the block.
  EXPECT_EQ(t_.Read("CLAUDE.md"), doc + "\n" + rulesBlockForRoot(t_.dir) + "\nmy own note\n");
  EXPECT_TRUE(Has(t_.Read("CLAUDE.md"), "Use the repository pattern."));
}

TEST_F(GenerateClaudeMD, ALinkInPlaceOfTheFileIsRefused) {
  t_.Write("elsewhere.md", "theirs\n");
  // The link points at a regular file, so only refusing the link itself keeps elsewhere.md
  // unchanged.
  std::filesystem::create_symlink(t_ / "elsewhere.md", t_ / "CLAUDE.md");
  std::ostringstream out;
  Status s = generateClaudeMD({}, out);
  ASSERT_FALSE(s.ok());
  // The message nests three layers: generateClaudeMD's prefix, the write refusal, and the path
  // guard's refusal with the link's mode string.
  EXPECT_EQ(s.error().message,
            "updating CLAUDE.md: refusing write to CLAUDE.md: refusing reparse-point path "
            "\"CLAUDE.md\" (mode Lrwxrwxrwx)");
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  // Nothing is printed on failure, because the check mark is written only after success.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(t_.Read("elsewhere.md"), "theirs\n");
}

}  // namespace
}  // namespace vorlane::harness
