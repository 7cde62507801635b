/*
 * Table tests for the changelog section helpers. They split text into sections at "## [" headings,
 * look a section up by version with an optional leading "v", and render a section back as
 * Markdown. The last test feeds ParseSections output into FormatSection to show that the preamble
 * is dropped and the blank lines around a body are trimmed.
 */
#include "changelog/sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::changelog {
namespace {

using Sections = std::vector<Section>;

// Each case compares the whole parsed vector, so it checks version, date, body and section count
// at once.
TEST(ChangelogParseSections, Table) {
  struct Case {
    const char* name;
    std::string text;
    Sections want;
  } cases[] = {
      {"empty text", "", {}},
      {"no heading", "# Changelog\n\nNothing yet.\n", {}},
      {"text before the first heading is dropped",
       "# Changelog\nintro\n## [1.0.0] - 2024-03-05\n- a\n",
       {{"1.0.0", "2024-03-05", "- a\n"}}},
      {"heading without date, then dated ones",
       "## [Unreleased]\n- wip\n\n## [v2.0] - 2024-01-02\n- b\n## [1.0] - 2023-12-31\n- c",
       {{"Unreleased", "", "- wip\n"},
        {"v2.0", "2024-01-02", "- b"},
        {"1.0", "2023-12-31", "- c"}}},
      {"empty sections",
       "## [2]\n## [1]\n",
       {{"2", "", ""}, {"1", "", ""}}},
      {"date of another form is not taken",
       "## [1.0] - 2024/01/02\n## [0.9] - 24-01-02\n## [0.8] -2024-01-02\n",
       {{"1.0", "", ""}, {"0.9", "", ""}, {"0.8", "", ""}}},
      {"anything may follow the heading; a longer date gives its first ten",
       "## [1.0] - 2024-01-02T10:00 extra\n## [0.9] yanked\n## [0.8] - 2024-01-023\n",
       {{"1.0", "2024-01-02", ""}, {"0.9", "", ""}, {"0.8", "2024-01-02", ""}}},
      {"not headings",
       "## [1.0]\n## []\n### [x]\n ## [y]\n## [open\n##[z]\n# [w]\n",
       {{"1.0", "", "## []\n### [x]\n ## [y]\n## [open\n##[z]\n# [w]\n"}}},
      {"version is the text up to the first closing bracket",
       "## [1.0]] - 2024-01-02\n## [a [b] c]\n",
       {{"1.0", "", ""}, {"a [b", "", ""}}},
      {"CRLF keeps the carriage return in the body, not in version or date",
       "intro\r\n## [1.1] - 2024-02-03\r\n- a\r\n\r\n## [1.0]\r\n- b\r\n",
       {{"1.1", "2024-02-03", "- a\r\n\r"}, {"1.0", "", "- b\r\n"}}},
      {"bytes that are not UTF-8 are version characters",
       "## [\xff\xfe] - 2024-01-02\n",
       {{"\xff\xfe", "2024-01-02", ""}}},
  };
  // In the CRLF case the body lines "- a\r" and "\r" are joined by "\n", which gives "- a\r\n\r".
  // The "\r" after "## [1.0]" is ignored because only the start of a heading is matched.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSections(c.text), c.want) << c.name;
  }
}

TEST(ChangelogFindVersion, Table) {
  // Order matters here: FindVersion returns the first section that matches either way. "V1.0"
  // therefore finds its own section before the bare "1.0" is reached.
  const Sections sections = {
      {"Unreleased", "", "u"}, {"v3.0", "", "v3"},  {"2.0", "2024-01-01", "two"},
      {"v2.0", "", "v2"},      {"V1.0", "", "V1"},  {"1.0", "", "one"},
  };
  struct Case {
    const char* version;
    // For "vv2.0" the bare form is "v2.0". No section is "2.0" under either comparison until the
    // "v2.0" section matches the bare form.
    const char* want_body;  // nullptr: not found
  } cases[] = {
      {"Unreleased", "u"},
      {"2.0", "two"},
      // a leading v is dropped for the first comparison...
      {"v2.0", "two"},
      {"V2.0", "two"},
      // ...and the version as given is tried too, section by section
      {"v3.0", "v3"},
      {"3.0", nullptr},
      {"V1.0", "V1"},  // "V1.0" itself comes before the bare "1.0"
      {"v1.0", "one"},
      // only one leading v is dropped; comparisons are case-sensitive
      {"vv2.0", "v2"},
      {"vv1.0", nullptr},
      {"unreleased", nullptr},
      {"2.0.0", nullptr},
      {"", nullptr},
  };
  // Failing rows also check the exact message and that the error kind is kNotFound.
  for (const Case& c : cases) {
    Result<Section> got = FindVersion(sections, c.version);
    if (c.want_body == nullptr) {
      ASSERT_FALSE(got.ok()) << c.version;
      EXPECT_EQ(got.error().message,
                "version \"" + std::string(c.version) + "\" not found in CHANGELOG.md");
      EXPECT_TRUE(got.error().Is(ErrorKind::kNotFound));
    } else {
      ASSERT_TRUE(got.ok()) << c.version << ": " << got.error().message;
      EXPECT_EQ(got->Body, c.want_body) << c.version;
    }
  }
}

// The quote and newline in the version are escaped in the message: "v1\"\n" shows up as
// \"v1\\\"\\n\".
TEST(ChangelogFindVersion, QuotesTheVersionInTheError) {
  Result<Section> got = FindVersion({}, "v1\"\n");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().message, "version \"v1\\\"\\n\" not found in CHANGELOG.md");
}

// An empty body still gets its trailing "\n", so the output is the heading, the blank line, and
// one more newline: "## [1.0]\n\n\n".
TEST(ChangelogFormatSection, Table) {
  struct Case {
    const char* version;
    const char* date;
    std::string body;
    std::string want;
  } cases[] = {
      {"1.0", "2024-01-02", "- a\n- b", "## [1.0] - 2024-01-02\n\n- a\n- b\n"},
      {"Unreleased", "", "- a\n", "## [Unreleased]\n\n- a\n"},
      {"1.0", "", "\n\n\n- a\n\n- b\n\n\n\n", "## [1.0]\n\n- a\n\n- b\n"},
      {"1.0", "", "", "## [1.0]\n\n\n"},
      {"1.0", "", "\n\n", "## [1.0]\n\n\n"},
      // only line feeds are trimmed, other white space stays
      {"1.0", "", "  - a \r\n", "## [1.0]\n\n  - a \r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSection(c.version, c.date, c.body), c.want) << c.body;
  }
}

// ParseSections keeps the blank lines around "- new" in the body. FormatSection trims them, and
// the preamble never reaches any section.
TEST(ChangelogFormatSection, RendersParsedSectionWithoutPreamble) {
  Sections s = ParseSections(
      "# Changelog\nPREAMBLE\n\n## [2.0] - 2024-05-06\n\n\n- new\n\n\n\n## [1.0]\n- old\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(FormatSection(s[0].Version, s[0].Date, s[0].Body), "## [2.0] - 2024-05-06\n\n- new\n");
  EXPECT_EQ(FormatSection(s[1].Version, s[1].Date, s[1].Body), "## [1.0]\n\n- old\n");
}

}  // namespace
}  // namespace vorlane::changelog
