/*
 * Tests ADR file discovery and the two ADR directory rules on trees made with the fixture's
 * helpers, checking walk order, one report per file across overlapping config entries, lookups by
 * exact name and the exact messages.
 */
#include "validator/locators_adr.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "validator/locators_testdir.h"

namespace vorlane::validator {
namespace {

using Strings = std::vector<std::string>;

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
  // Kept: ADR-1 and adr-2 (the prefix ignores case), ADR-5 (a link to a file) and the files inside
  // the ADR-4.md folder and sub; dropped: ADR-3.MD, the dangling ADR-6, notes.md and all under the
  // linked folder. Upper-case names sort before lower-case ones.
  EXPECT_EQ(WalkADRFilePaths("adr"), (Strings{"adr/ADR-1.md", "adr/ADR-4.md/ADR-9.md", "adr/ADR-5.md",
                                              "adr/adr-2.md", "adr/sub/ADR-0.md"}));
  EXPECT_EQ(WalkADRFilePaths("adr/ADR-1.md"), Strings{"adr/ADR-1.md"});
  EXPECT_EQ(WalkADRFilePaths("adr/linked"), Strings{});  // a configured link is not entered
  EXPECT_EQ(WalkADRFilePaths("missing"), Strings{});

  // Points HOME at the project so "~/adr/sub" expands into it; the result is then an absolute
  // path.
  setenv("HOME", projectPath().c_str(), 1);
  EXPECT_EQ(WalkADRFilePaths("~/adr/sub"), Strings{projectPath() + "/adr/sub/ADR-0.md"});
}

TEST_F(ADRFilesTest, ResolveADRFilesListsOverlapsOnce) {
  Write("docs/adr/ADR-1.md");
  Write("docs/adr/old/ADR-2.md");
  Write("more/ADR-3.md");
  // old is walked first and claims ADR-2; docs/adr adds only ADR-1, ./docs/adr reaches the same
  // files and adds nothing, and missing yields nothing. Each path keeps the form of the entry that
  // first reached it.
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
  // "missing" comes first and b before a, so the lookups show absent folders skipped and the first
  // match in dirs order returned.
  Strings dirs{"missing", "b", "a"};
  EXPECT_EQ(findADRFile("ADR-1.md", dirs), "b/ADR-1.md");
  EXPECT_EQ(findADRFile("ADR-2.md", dirs), "b/ADR-2.md/ADR-2.md");  // folders never match
  EXPECT_EQ(findADRFile("notes.md", dirs), "b/notes.md");           // any name
  EXPECT_EQ(findADRFile("ADR-3.md", dirs), "b/ADR-3.md");
  EXPECT_EQ(findADRFile("adr-1.md", dirs), "");  // exact case
  EXPECT_EQ(findADRFile("ADR-1.md", {}), "");
}

TEST_F(ADRFilesTest, AdrDirExists) {
  Mkdir("docs/adr");
  Write("file");
  // Only missing and dangling should be reported: a regular file, and a path below one, are not.
  config::ProjectConfig cfg = withADRDirs({"docs/adr", "missing", "file", "file/below", "dangling"});
  Symlink("nowhere", "dangling");
  FindingLists lists = validateADRDirsExist(cfg);
  Strings want{"adr_dir \"missing\" does not exist", "adr_dir \"dangling\" does not exist"};
  EXPECT_EQ(lists.warnings, want);
  EXPECT_EQ(lists.violations, Strings{});
  cfg.StrictCIPaths = true;
  lists = validateADRDirsExist(cfg);
  EXPECT_EQ(lists.violations, want);
  EXPECT_EQ(lists.warnings, Strings{});
}

TEST_F(ADRFilesTest, AdrFileWithoutPrefix) {
  Write("docs/adr/decision.md", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/table.md", "# T\n| Status: Draft |\n");
  Write("docs/adr/README.md", "# Decisions\n");
  Write("docs/adr/notes.txt", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/ADR-1.md", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/empty.md", "---\nstatus: \"\"\n---\n");
  Write("docs/adr/old/legacy.md", "---\nstatus: Superseded\n---\n");
  Mkdir("docs/adr/dir.md");
  auto msg = [](const char* name) {
    return std::string("adr_file_without_prefix: \"") + name +
           "\" declares a status but is not counted as an ADR — rename it to ADR-<...>.md if it is one";
  };
  // decision.md (front matter), legacy.md (in a subfolder) and table.md (status in a table row)
  // are reported; README has no status, notes.txt is not Markdown, ADR-1.md has the prefix,
  // empty.md's status is empty and dir.md is a folder.
  Strings want{msg("decision.md"), msg("legacy.md"), msg("table.md")};
  EXPECT_EQ(validateADRFilesWithoutPrefix(withADRDirs({"docs/adr"})), want);
  // Overlapping entries report each file once, under the first entry reaching it.
  EXPECT_EQ(validateADRFilesWithoutPrefix(withADRDirs({"docs/adr/old", "docs/adr", "missing"})),
            (Strings{msg("legacy.md"), msg("decision.md"), msg("table.md")}));
}

}  // namespace
}  // namespace vorlane::validator
