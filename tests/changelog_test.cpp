// `vorlane changelog` end to end: which section is printed, exactly, and how
// failures reach the shell.
#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"

namespace vorlane::testing {
namespace {

// No final line feed, CRLF nowhere: --all must give back exactly these bytes.
const std::string kChangelog =
    "# Changelog\n"
    "All notable changes. PREAMBLE\n"
    "\n"
    "## [Unreleased]\n"
    "\n"
    "- pending work\n"
    "\n"
    "\n"
    "## [1.2.0] - 2024-06-01\n"
    "### Added\n"
    "- feature\n"
    "## [v1.1.0] - 2024/05/01\n"
    "- slashed date\n"
    "## [1.0.0] - 2024-01-15\n"
    "- first";

TEST(ChangelogCommand, PrintsChosenSection) {
  TempProject p;
  p.Write("CHANGELOG.md", kChangelog);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // newest section by default; it has no date, and the preamble never shows
      {{"changelog"}, "## [Unreleased]\n\n- pending work\n"},
      // positional words are ignored
      {{"changelog", "1.0.0", "whatever"}, "## [Unreleased]\n\n- pending work\n"},
      {{"changelog", "--version", "1.2.0"}, "## [1.2.0] - 2024-06-01\n\n### Added\n- feature\n"},
      // a leading v finds the bare number
      {{"changelog", "--version=v1.2.0"}, "## [1.2.0] - 2024-06-01\n\n### Added\n- feature\n"},
      // a heading with v is found when asked with v; its slashed date is not a date
      {{"changelog", "--version", "v1.1.0"}, "## [v1.1.0]\n\n- slashed date\n"},
      {{"changelog", "--version", "1.0.0"}, "## [1.0.0] - 2024-01-15\n\n- first\n"},
      // --all prints the file as it is and does not look the version up
      {{"changelog", "--all"}, kChangelog},
      {{"changelog", "--all", "--version", "9.9.9"}, kChangelog},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args.back() << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, "") << c.args.back();
  }
}

TEST(ChangelogCommand, Failures) {
  TempProject p;
  struct Case {
    const char* name;
    std::string changelog;  // "" = no file
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"missing file", "", {"changelog"},
       "Error: CHANGELOG.md not found — nothing to show\n"},
      {"missing file with --all", "", {"changelog", "--all"},
       "Error: CHANGELOG.md not found — nothing to show\n"},
      {"no section", "# Changelog\n\n## Not a version\n", {"changelog"},
       "Error: CHANGELOG.md has no version sections\n"},
      // a bare number does not find a heading that holds it with a v
      {"bare number against v heading", kChangelog, {"changelog", "--version", "1.1.0"},
       "Error: version \"1.1.0\" not found in CHANGELOG.md\n"},
      {"unknown version", kChangelog, {"changelog", "--version", "v9\"x"},
       "Error: version \"v9\\\"x\" not found in CHANGELOG.md\n"},
  };
  for (const Case& c : cases) {
    if (c.changelog.empty())
      std::remove(p.Path("CHANGELOG.md").c_str());
    else
      p.Write("CHANGELOG.md", c.changelog);
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

TEST(ChangelogCommand, ReadsTheWorkingDirectoryAndKeepsCarriageReturns) {
  TempProject p;
  p.Write("CHANGELOG.md", "## [2.0] - 2024-02-02\r\n- two\r\n## [1.0]\r\n- one\r\n");
  p.Write("sub/CHANGELOG.md", "## [sub]\n- nested\n");
  RunResult r = p.Run({"changelog"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "## [2.0] - 2024-02-02\n\n- two\r\n");
  r = p.Run({"changelog", "--version", "1.0"});
  EXPECT_EQ(r.out, "## [1.0]\n\n- one\r\n");
  RunOptions in_sub;
  in_sub.cwd = "sub";
  r = p.Run({"changelog"}, in_sub);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "## [sub]\n\n- nested\n");
}

}  // namespace
}  // namespace vorlane::testing
