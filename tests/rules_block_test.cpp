// The governance rules block that `skills install` and `agents install`
// write into each harness's instruction file: new files, appending to and
// replacing in the user's own files without losing a byte of theirs, the
// project's settings in the block, and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "harness/rules.h"

namespace vorlane::testing {
namespace {

// Every expected result treats Plain() as running from this marker through the end marker. Install
// rewrites the span from the start marker nearest an end marker up to that end marker; with no
// such pair it appends a fresh block.
const std::string kStart = "<!-- vorlane:rules:start -->";
const std::string kEnd = "<!-- vorlane:rules:end -->";

// lstat reports a link's own mode rather than its target's. The result is 0 when the path is
// missing, and only permission, setuid, setgid and sticky bits are kept.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Installing only the "plan" item at project scope keeps the harness files under test down to the
// rules block.
RunResult Install(const TempProject& p, const std::string& targets) {
  return p.Run(
      {"skills", "install", "--targets", targets, "--items", "plan", "--scope", "project"});
}

// The block of a project without settings.
std::string Plain() { return harness::vorlaneRulesBlock("", "", {}); }

TEST(RulesBlockFiles, EachHarnessGetsItsInstructionFile) {
  TempProject p;
  // A restrictive umask is in force while installing, so the 0644 files and 0755 folders checked
  // below can only come from explicit modes. The old mask is put back right after.
  const mode_t old = ::umask(077);
  RunResult r = Install(p, "claude,codex,gemini,copilot,windsurf,amazonq,cursor,kiro,opencode");
  ::umask(old);
  ASSERT_EQ(r.status, 0) << r.err;
  // Nine targets give seven files, each starting with its own header.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"CLAUDE.md", "# Project Instructions\n"},
      {"AGENTS.md", "# Project Instructions\n"},
      {"GEMINI.md", "# Project Instructions\n"},
      {".github/copilot-instructions.md", "# GitHub Copilot Instructions\n"},
      {".windsurfrules", "# Windsurf Rules\n"},
      {".amazonq/developer/guidelines.md", "# Amazon Q Developer Guidelines\n"},
      {".cursor/rules/vorlane.mdc",
       "---\ndescription: vorlane governance rules\nglob: \"**/*\"\nalwaysApply: true\n---\n"},
  };
  for (const auto& [file, header] : files) {
    // Each file is written as its header, a blank line, the block and a final newline.
    EXPECT_EQ(p.Read(file), header + "\n" + Plain() + "\n") << file;
    EXPECT_EQ(Mode(p.Path(file)), 0644u) << file;
  }
  // The Cursor frontmatter header is pinned at exactly 77 bytes.
  EXPECT_EQ(files.back().second.size(), 77u);
  for (const char* dir : {".cursor/rules", ".amazonq/developer"})
    EXPECT_EQ(Mode(p.Path(dir)), 0755u) << dir;

  // A second install writes the same bytes.
  ASSERT_EQ(Install(p, "claude,cursor").status, 0);
  // A second install replaces the block in place: the header is not repeated and no second block
  // is appended.
  EXPECT_EQ(p.Read("CLAUDE.md"), "# Project Instructions\n\n" + Plain() + "\n");
  EXPECT_EQ(p.Read(".cursor/rules/vorlane.mdc"), files.back().second + "\n" + Plain() + "\n");
}

TEST(RulesBlockFiles, TheUsersTextSurvivesEveryRun) {
  const std::string b = Plain();
  struct Case {
    const char* name;
    std::string before;
    // Running twice proves the result is stable. The second run finds the block the first one
    // wrote and swaps it for identical bytes.
    std::string after;  // after the first run, and after every later one
  };
  // Appending always leaves a blank line before the block, so text without a final newline and an
  // empty file both get "\n\n" first. An open start marker or a lone end marker is kept as user
  // text. Of two start markers, the one nearer the end marker begins the replaced span.
  const std::vector<Case> cases = {
      {"text ending in a newline", "# Mine\nkeep\n", "# Mine\nkeep\n\n" + b + "\n"},
      {"text without a final newline", "# Mine", "# Mine\n\n" + b + "\n"},
      {"an empty file", "", "\n\n" + b + "\n"},
      {"a block between the user's lines",
       "top\n\n" + kStart + "\nold rules\n" + kEnd + "\nbottom\n",
       "top\n\n" + b + "\nbottom\n"},
      {"a block at the very end", "top\n" + kStart + "old" + kEnd, "top\n" + b},
      {"a start marker the user left open", "top\n" + kStart + "\nmine after it\n",
       "top\n" + kStart + "\nmine after it\n\n" + b + "\n"},
      {"an end marker before any start", "top\n" + kEnd + "\nmine\n",
       "top\n" + kEnd + "\nmine\n\n" + b + "\n"},
      {"an end marker, then a block", kEnd + "\nx\n" + kStart + "\nold\n" + kEnd + "\ny",
       kEnd + "\nx\n" + b + "\ny"},
      {"an open start marker above a block",
       "a\n" + kStart + "\nmine\n" + kStart + "\nold\n" + kEnd + "\nz\n",
       "a\n" + kStart + "\nmine\n" + b + "\nz\n"},
  };
  for (const Case& c : cases) {
    TempProject p;
    p.Write("CLAUDE.md", c.before);
    ::chmod(p.Path("CLAUDE.md").c_str(), 0600);
    for (int run = 1; run <= 2; ++run) {
      RunResult r = Install(p, "claude");
      ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
      EXPECT_EQ(p.Read("CLAUDE.md"), c.after) << c.name << ", run " << run;
    }
    // The file was set to 0600 before the first run; rewriting it twice must not reset that mode
    // to the 0644 of new files.
    EXPECT_EQ(Mode(p.Path("CLAUDE.md")), 0600u) << c.name;
  }
}

// The empty entry in agents is dropped, so the warning names only alice and bob. The conventions
// text loses its YAML block indentation but keeps the extra two spaces before "Tests first.", and
// it lands just before "### Key Commands".
TEST(RulesBlockFiles, TheProjectsSettingsAsTheyAreNow) {
  TempProject p;
  p.Write("vorlane.yaml",
          "roadmap_namespacing: by_agent\nagents:\n  - alice\n  - \"\"\n  - bob\n"
          "agent_conventions: |\n\n  Keep handlers thin.\n    Tests first.\n\n");
  ASSERT_EQ(Install(p, "codex").status, 0);
  const std::string agents_md = p.Read("AGENTS.md");
  EXPECT_NE(agents_md.find("\n   `vorlane req new --agent <agent> \"title\"` → `vorlane roadmap "
                           "move <name> wip` → `vorlane branch new <type>/<slug>`\n   ⚠️ "
                           "`--agent` is required for this project (agents: alice, bob)\n   ❌ "),
            std::string::npos)
      << agents_md;
  EXPECT_NE(agents_md.find("\n\nKeep handlers thin.\n  Tests first.\n\n### Key Commands\n"),
            std::string::npos)
      << agents_md;

  // Read again at every write: white-space conventions and a single agent
  // give the plain block.
  p.Write("vorlane.yaml",
          "roadmap_namespacing: by_agent\nagents: [alice]\nagent_conventions: \"  \\n \"\n");
  // One agent plus whitespace-only conventions give exactly the plain block, so the settings are
  // read again at this write rather than left from the first block.
  ASSERT_EQ(Install(p, "codex").status, 0);
  EXPECT_EQ(p.Read("AGENTS.md"), "# Project Instructions\n\n" + Plain() + "\n");
}

// CLAUDE.md is a link to a file above the project. The write is refused with status 1, and the
// refusal is printed twice: once as a "vorlane:" line and once inside the final error, which names
// the claude auxiliary rules. The link's target keeps its bytes.
TEST(RulesBlockFiles, ALinkOnTheWayIsRefused) {
  TempProject p;
  p.Write("../elsewhere.md", "theirs\n");
  std::filesystem::create_symlink(p.root() + "/elsewhere.md", p.Path("CLAUDE.md"));
  RunResult r = Install(p, "claude");
  EXPECT_EQ(r.status, 1);
  const std::string refusal = "refusing write to " + p.Path("CLAUDE.md") +
                              ": refusing reparse-point path \"" + p.Path("CLAUDE.md") +
                              "\" (mode Lrwxrwxrwx)";
  EXPECT_NE(r.err.find("vorlane: " + refusal + "\n"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("Error: install claude auxiliary rules: " + refusal + "\n")) << r.err;
  EXPECT_EQ(p.Read("../elsewhere.md"), "theirs\n");

  // Harnesses without an instruction file pass silently.
  TempProject q;
  // kiro, opencode and antigravity have no instruction file, so the install succeeds without
  // creating CLAUDE.md.
  r = Install(q, "kiro,opencode,antigravity");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(q.Exists("CLAUDE.md"));
}

}  // namespace
}  // namespace vorlane::testing
