/*
 * Tests hook and rules dispatch on a temporary project, with HOME pointed at a second temporary
 * directory. It covers detection by marker files, named tools without detection, and the joined
 * failure messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/testutil.h"
#include "harness/hooks.h"
#include "harness/rules.h"

namespace vorlane::harness {
namespace {

using testutil::TempDir;

class Dispatch : public ::testing::Test {
 protected:
  bool Has(const std::string& rel) const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as present.
    return std::filesystem::exists(std::filesystem::symlink_status(proj_ / rel, ec));
  }
  TempDir home_dir_, proj_;
  testutil::ScopedEnv home_{"HOME", home_dir_.dir.c_str()};
};

TEST_F(Dispatch, DetectedHarnessesOnly) {
  proj_.Write("CLAUDE.md", "# mine\n");
  proj_.Write("AGENTS.md", "# mine\n");
  // The .github directory alone is not copilot's marker; only its instructions file is.
  std::filesystem::create_directories(proj_ / ".github");  // no copilot-instructions.md
  // Marker names that are dangling links fail Stat through the link, so cursor and windsurf are
  // not detected.
  std::filesystem::create_symlink(proj_ / "nowhere", proj_ / ".cursor");
  std::filesystem::create_symlink(proj_ / "nowhere", proj_ / ".windsurfrules");
  ASSERT_TRUE(InjectHooksDetected(proj_.dir).ok());
  EXPECT_TRUE(Has(".claude/settings.json"));
  EXPECT_TRUE(Has(".codex/hooks.json"));
  for (const char* absent : {".github/hooks", ".cursor/hooks.json", ".windsurf", ".gemini",
                             ".kiro", ".amazonq"})
    EXPECT_FALSE(Has(absent)) << absent;

  // The rules block goes only into instruction files already there.
  ASSERT_TRUE(InjectRulesDetected(proj_.dir).ok());
  EXPECT_TRUE(proj_.Read("CLAUDE.md").starts_with("# mine\n\n<!-- vorlane:rules:start -->"));
  EXPECT_FALSE(Has("GEMINI.md"));
  EXPECT_FALSE(Has(".github/copilot-instructions.md"));
  std::filesystem::remove(proj_ / ".cursor");
  // With the dangling link replaced by a real directory, cursor is detected, and its rules file is
  // written.
  std::filesystem::create_directory(proj_ / ".cursor");
  ASSERT_TRUE(InjectRulesDetected(proj_.dir).ok());
  EXPECT_TRUE(Has(".cursor/rules/vorlane.mdc"));

  TempDir empty;
  ASSERT_TRUE(InjectHooksDetected(empty.dir).ok());
  ASSERT_TRUE(InjectRulesDetected(empty.dir).ok());
  // With no markers, no writer runs and nothing is created.
  EXPECT_TRUE(std::filesystem::is_empty(empty.dir));
}

TEST_F(Dispatch, NamedHarnessesWithoutDetection) {
  ASSERT_TRUE(InjectHooksForTools({"antigravity", "claude", "no-such-tool", "claude"}, proj_.dir).ok());
  EXPECT_TRUE(Has(".claude/settings.json"));
  // Only .claude was created: the unknown names and the repeated claude add nothing else.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(proj_.dir),
                          std::filesystem::directory_iterator()),
            1);
  ASSERT_TRUE(InjectHooksForTools({}, proj_.dir).ok());
  ASSERT_TRUE(InjectRulesForTool("kiro", proj_.dir).ok());
  // An unknown tool succeeds without touching the empty directory, while claude with the same
  // empty directory is refused below.
  ASSERT_TRUE(InjectRulesForTool("nothing", "").ok());
  EXPECT_FALSE(Has("CLAUDE.md"));

  // Each failure is named, and the other writers still run.
  proj_.Write(".claude/settings.json", "[]");
  proj_.Write(".gemini/settings.json", "{\"hooks\": 1}");
  // A top-level array makes claude fail and a numeric hooks member makes gemini fail, yet codex
  // still writes its file.
  Status s = InjectHooksForTools({"claude", "gemini", "codex"}, proj_.dir);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "partial: claude: parsing " + (proj_ / ".claude/settings.json") +
                ": the top level is an array, not an object; gemini: cannot merge into " +
                (proj_ / ".gemini/settings.json") + ": hooks is a number, not an object");
  EXPECT_TRUE(Has(".codex/hooks.json"));

  // An empty directory names no root.
  s = InjectRulesForTool("claude", "");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "refusing write to CLAUDE.md: cannot verify containment: guard root is empty");
}

}  // namespace
}  // namespace vorlane::harness
