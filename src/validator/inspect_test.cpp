/*
 * Exercises the rule helpers against a temporary tree: a listing, reading a file, a FIFO and a
 * missing path, an unreadable folder and the marker test, checking the exact text of each finding.
 */
#include "validator/inspect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/testutil.h"

namespace vorlane::validator {
namespace {

TEST(ValidatorInspect, RuleWrappersReportFailuresAsFindings) {
  testutil::TempDir t;
  t.Write("docs/b.md", "");
  t.Write("docs/a.md", "x");
  t.Write("docs/sub/c.md", "");
  // A link to the sub folder, so the listing shows that links are kept as names.
  ASSERT_EQ(::symlink((t / "docs/sub").c_str(), (t / "docs/z-link").c_str()), 0);
  // The FIFO's name holds a double quote, so the finding below shows text::Quote escaping it as
  // \".
  ASSERT_EQ(::mkfifo((t / "docs/p\"ipe").c_str(), 0644), 0);

  std::vector<std::string> findings;
  // Directories are left out; a link to one is not a directory.
  EXPECT_EQ(listDirForRule("r", t / "docs", findings),
            (std::vector<std::string>{"a.md", "b.md", "p\"ipe", "z-link"}));
  EXPECT_TRUE(listDirForRule("r", t / "missing", findings).empty());
  EXPECT_TRUE(findings.empty());  // a missing folder is silent

  // Listing a regular file fails with "not a directory", which is not kNotExist, so it is reported
  // under the given rule name.
  EXPECT_TRUE(listDirForRule("wip_has_req", t / "docs/a.md", findings).empty());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], "wip_has_req: could not inspect \"" + (t / "docs/a.md") +
                             "\": open " + (t / "docs/a.md") + ": not a directory");

  findings.clear();
  // Adapts the shared text to an optional string so that results compare by value.
  auto readFileForRule = [](std::string_view rule, const std::string& path,
                            std::vector<std::string>& findings) -> std::optional<std::string> {
    project::SharedText text = readSharedForRule(rule, path, findings);
    if (!text) return std::nullopt;
    return *text;
  };
  EXPECT_EQ(readFileForRule("r", t / "docs/a.md", findings), std::optional<std::string>("x"));
  // The FIFO is rejected as not a regular file instead of blocking on a read.
  EXPECT_FALSE(readFileForRule("r", t / "docs/p\"ipe", findings));
  // Unlike a missing folder, a missing file is reported.
  EXPECT_FALSE(readFileForRule("r", t / "docs/gone.md", findings));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0], "r: could not inspect \"" + (t / "docs/p\\\"ipe") +
                             "\": not a regular file");
  EXPECT_EQ(findings[1], "r: could not inspect \"" + (t / "docs/gone.md") + "\": open " +
                             (t / "docs/gone.md") + ": no such file or directory");
}

TEST(ValidatorInspect, UnreadableFolderIsAFinding) {
  // Root ignores the mode set below, so the folder would stay readable and no finding would be
  // made.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  testutil::TempDir t;
  t.Write("locked/a.md", "");
  ASSERT_EQ(::chmod((t / "locked").c_str(), 0), 0);
  std::vector<std::string> findings;
  EXPECT_TRUE(listDirForRule("r", t / "locked", findings).empty());
  ::chmod((t / "locked").c_str(), 0755);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], "r: could not inspect \"" + (t / "locked") + "\": open " +
                             (t / "locked") + ": permission denied");
}

TEST(ValidatorInspect, ContentHasMarker) {
  const std::vector<std::string> markers = {"## Acceptance Criteria", "## AC"};
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"## Acceptance Criteria\n- [ ] works\n", true},
      {"## Acceptance Criteria: done\n", true},
      {"no marker here\n", false},
      {"## Acceptance Criteria \n", false},
      {"## Acceptance Criteria \r\n", false},
      // an empty occurrence anywhere disqualifies the marker
      {"## Acceptance Criteria x\n## Acceptance Criteria \n", false},
      // … but the next marker may still qualify
      {"## Acceptance Criteria \n## AC\n", true},
      {"## Acceptance Criteria", true},  // at the very end, no line end
  };
  for (const Case& c : cases) EXPECT_EQ(contentHasMarker(c.text, markers), c.want) << c.text;
  // With no markers the loop never runs, so any text gives false.
  EXPECT_FALSE(contentHasMarker("## AC\n", {}));
}

}  // namespace
}  // namespace vorlane::validator
