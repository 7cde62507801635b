/*
 * Tests the ADR walks and ADRFinder in a project directory built by ProjectDirTest. The cases
 * cover name case, folders with ADR names, links to files and to folders, dangling links, tilde
 * expansion, overlapping configured directories and first-match lookup.
 */
#include "project/adrs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "project/testdir.h"

namespace vorlane::project {
namespace {

using Strings = std::vector<std::string>;

// Starts from the default configuration so that only adr_dirs differs.
config::ProjectConfig withADRDirs(Strings dirs) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.ADRDirs = std::move(dirs);
  return cfg;
}

class ADRFilesTest : public ProjectDirTest {};

TEST_F(ADRFilesTest, WalkKeepsADRNamedRegularFiles) {
  Write("adr/ADR-1.md");
  Write("adr/adr-2.md");
  Write("adr/ADR-3.MD");
  Mkdir("adr/ADR-4.md");
  Write("target.txt");
  Symlink("../target.txt", "adr/ADR-5.md");
  Symlink("../missing.txt", "adr/ADR-6.md");
  Write("adr/sub/ADR-0.md");
  Write("adr/ADR-4.md/ADR-9.md");
  Write("adr/notes.md");
  Write("elsewhere/ADR-8.md");
  Symlink("../elsewhere", "adr/linked");  // links to folders are not followed
  // In name order, upper case sorts before lower. The folder ADR-4.md is entered where it sorts,
  // so its ADR-9.md comes before ADR-5.md. ADR-3.MD, the folder itself, the dangling ADR-6.md and
  // notes.md are dropped.
  EXPECT_EQ(WalkADRFilePaths("adr"), (Strings{"adr/ADR-1.md", "adr/ADR-4.md/ADR-9.md", "adr/ADR-5.md",
                                              "adr/adr-2.md", "adr/sub/ADR-0.md"}));
  EXPECT_EQ(WalkADRFilePaths("adr/ADR-1.md"), Strings{"adr/ADR-1.md"});
  EXPECT_EQ(WalkADRFilePaths("adr/linked"), Strings{});  // a configured link is not entered
  EXPECT_EQ(WalkADRFilePaths("missing"), Strings{});

  // HOME points at the project, so "~" expands to it and the result keeps the expanded absolute
  // prefix.
  setenv("HOME", projectPath().c_str(), 1);
  EXPECT_EQ(WalkADRFilePaths("~/adr/sub"), Strings{projectPath() + "/adr/sub/ADR-0.md"});
}

TEST_F(ADRFilesTest, ResolveADRFilesListsOverlapsOnce) {
  Write("docs/adr/ADR-1.md");
  Write("docs/adr/old/ADR-2.md");
  Write("more/ADR-3.md");
  // docs/adr and ./docs/adr name the same files, and old lies inside docs/adr. Each file therefore
  // appears once, at its first sighting in configured order, and missing adds nothing.
  EXPECT_EQ(ResolveADRFiles(withADRDirs({"docs/adr/old", "docs/adr", "./docs/adr", "missing", "more"})),
            (Strings{"docs/adr/old/ADR-2.md", "docs/adr/ADR-1.md", "more/ADR-3.md"}));
}

TEST_F(ADRFilesTest, FindADRFile) {
  Write("a/x/ADR-1.md");
  Write("b/ADR-1.md");
  Mkdir("b/ADR-2.md");
  Write("b/ADR-2.md/ADR-2.md");
  Write("b/notes.md");
  Write("target");
  Symlink("../target", "b/ADR-3.md");
  Strings dirs{"missing", "b", "a"};
  // b is walked before a, so b's ADR-1.md wins.
  EXPECT_EQ(ADRFinder(dirs).Find("ADR-1.md"), "b/ADR-1.md");
  EXPECT_EQ(ADRFinder(dirs).Find("ADR-2.md"), "b/ADR-2.md/ADR-2.md");  // folders never match
  EXPECT_EQ(ADRFinder(dirs).Find("notes.md"), "b/notes.md");           // any name
  EXPECT_EQ(ADRFinder(dirs).Find("ADR-3.md"), "b/ADR-3.md");
  EXPECT_EQ(ADRFinder(dirs).Find("adr-1.md"), "");  // exact case
  EXPECT_EQ(ADRFinder(Strings{}).Find("ADR-1.md"), "");
}

}  // namespace
}  // namespace vorlane::project
