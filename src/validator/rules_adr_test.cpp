/*
 * Runs both ADR directory rules against a scratch project tree built with ProjectDirTest's Mkdir,
 * Write and Symlink helpers.
 */
#include "validator/rules_adr.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::validator {
namespace {

using Strings = std::vector<std::string>;

// Default configuration with only adr_dirs replaced.
config::ProjectConfig withADRDirs(Strings dirs) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.ADRDirs = std::move(dirs);
  return cfg;
}

class ADRRulesTest : public project::ProjectDirTest {};

TEST_F(ADRRulesTest, AdrDirExists) {
  Mkdir("docs/adr");
  Write("file");
  // The entries cover a real directory, a missing path, a regular file, a path below that file,
  // and a symlink to nothing created next.
  config::ProjectConfig cfg = withADRDirs({"docs/adr", "missing", "file", "file/below", "dangling"});
  Symlink("nowhere", "dangling");
  FindingLists lists = validateADRDirsExist(cfg);
  // Only the missing path and the dangling link count. "file" exists, and stat on "file/below"
  // fails with an error other than not-exist.
  Strings want{"adr_dir \"missing\" does not exist", "adr_dir \"dangling\" does not exist"};
  EXPECT_EQ(lists.warnings, want);
  EXPECT_EQ(lists.violations, Strings{});
  // Strict mode moves the same messages from warnings to violations.
  cfg.StrictCIPaths = true;
  lists = validateADRDirsExist(cfg);
  EXPECT_EQ(lists.violations, want);
  EXPECT_EQ(lists.warnings, Strings{});
}

TEST_F(ADRRulesTest, AdrFileWithoutPrefix) {
  // decision.md has a frontmatter status and table.md a status in a table row. README.md has none,
  // notes.txt is not Markdown, and ADR-1.md already has an ADR name. empty.md declares an empty
  // status, old/legacy.md sits in a subfolder, and dir.md is a directory.
  Write("docs/adr/decision.md", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/table.md", "# T\n| Status: Draft |\n");
  Write("docs/adr/README.md", "# Decisions\n");
  Write("docs/adr/notes.txt", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/ADR-1.md", "---\nstatus: Accepted\n---\n");
  Write("docs/adr/empty.md", "---\nstatus: \"\"\n---\n");
  Write("docs/adr/old/legacy.md", "---\nstatus: Superseded\n---\n");
  Mkdir("docs/adr/dir.md");
  // Builds the exact expected message for one base name.
  auto msg = [](const char* name) {
    return std::string("adr_file_without_prefix: \"") + name +
           "\" declares a status but is not counted as an ADR — rename it to ADR-<...>.md if it is one";
  };
  // The walk reaches old/legacy.md after decision.md and before table.md, and the only reported
  // files are the named ones that declare a non-empty status.
  Strings want{msg("decision.md"), msg("legacy.md"), msg("table.md")};
  EXPECT_EQ(validateADRFilesWithoutPrefix(withADRDirs({"docs/adr"})), want);
  // Overlapping entries report each file once, under the first entry reaching it.
  EXPECT_EQ(validateADRFilesWithoutPrefix(withADRDirs({"docs/adr/old", "docs/adr", "missing"})),
            (Strings{msg("legacy.md"), msg("decision.md"), msg("table.md")}));
}

}  // namespace
}  // namespace vorlane::validator
