/*
 * Table-driven tests of parseDate's calendar rules, of how reqCreationDate and RoadmapCreationDate
 * fall back from frontmatter to the base name, and of the two cut-off dates.
 */
#include "project/dates.h"

#include <gtest/gtest.h>

namespace vorlane::project {
namespace {

TEST(ParseDate, CalendarDates) {
  struct {
    const char* s;
    bool ok;
  } cases[] = {
      {"2026-01-05", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"0000-01-01", true},
      {"2026-02-29", false}, {"1900-02-29", false}, {"2026-02-30", false}, {"2026-04-31", false},
      {"2026-13-01", false}, {"2026-00-10", false}, {"2026-01-00", false}, {"2026-1-05", false},
      {"2026/01/05", false}, {"2026-01-05T", false}, {"２026-01-05", false}, {"", false},
  };
  // The cases cover the century leap-year rules, day and month zero, month thirteen, missing zero
  // padding, other separators, trailing text, a non-ASCII digit and the empty string.
  for (const auto& c : cases) EXPECT_EQ(parseDate(c.s).has_value(), c.ok) << c.s;
  EXPECT_EQ(parseDate("2026-03-01")->String(), "2026-03-01");
  // The default ordering compares year, then month, then day.
  EXPECT_LT(*parseDate("2026-09-02"), *parseDate("2026-09-03"));
  EXPECT_LT(*parseDate("2025-12-31"), *parseDate("2026-01-01"));
}

TEST(CreationDates, FrontmatterThenFileName) {
  struct {
    const char* text;
    const char* path;
    const char* req;      // reqCreationDate, "" when unknown
    const char* roadmap;  // RoadmapCreationDate, "" when unknown
  } cases[] = {
      {"---\ndate: '2026-03-01'\n---\n", "docs/req/REQ-2026-09-10-x.md", "2026-03-01", "2026-03-01"},
      {"---\ndate: \"`2026-03-01`\"\n---\n", "x.md", "2026-03-01", "2026-03-01"},
      {"---\ndate: 2026-01-15T10:00\n---\n", "x.md", "2026-01-15", "2026-01-15"},
      {"---\ndate: 2026-02-30\n---\n", "REQ-2026-09-02-x.md", "2026-09-02", "2026-09-02"},
      {"---\ndate: 2026-1-5\n---\n", "REQ-2026-09-03-x.md", "2026-09-03", "2026-09-03"},
      {"---\ndate: soon\n---\n", "x.md", "", ""},
      {"date: 2026-03-01\n", "x.md", "", ""},  // not in a frontmatter block
      {"", "x-REQ-2026-01-01.md", "", "2026-01-01"},
      {"", "notes-2026-01-01-ROADMAP.md", "", "2026-01-01"},
      {"", "ROADMAP-2026-02-30-then-2026-03-01.md", "", ""},  // the first date-shaped text decides
      {"", "req-2026-01-01-x.md", "", "2026-01-01"},          // "REQ-" is case-sensitive
      {"", "dir/REQ-2026-01-01/x.md", "", ""},                // base name only
  };
  // The rows show an unparsable frontmatter date falling back to the file name. REQs need the date
  // right after a leading REQ-, while roadmaps take any date-shaped text in the base name.
  for (const auto& c : cases) {
    auto req = reqCreationDate(c.text, c.path);
    auto roadmap = RoadmapCreationDate(c.text, c.path);
    EXPECT_EQ(req ? req->String() : "", c.req) << c.path << " " << c.text;
    EXPECT_EQ(roadmap ? roadmap->String() : "", c.roadmap) << c.path << " " << c.text;
  }
}

TEST(CreationDates, CutOffs) {
  // 2026-09-02 is the last exempt day, and the cut-off day itself is not exempt.
  EXPECT_TRUE(reqIsGrandfathered("", "REQ-2026-09-02-x.md"));
  EXPECT_FALSE(reqIsGrandfathered("", "REQ-2026-09-03-x.md"));
  EXPECT_FALSE(reqIsGrandfathered("", "REQ-login.md"));  // unknown date: not exempt
  // The later frontmatter date wins over the earlier date in the file name, so the REQ is not
  // exempt.
  EXPECT_FALSE(reqIsGrandfathered("---\ndate: 2026-10-01\n---\n", "REQ-2026-01-01-x.md"));
  EXPECT_EQ(RoadmapWave0CutoffDate().String(), "2026-09-18");
  EXPECT_EQ(reqRoadmapCutoffDate().String(), "2026-09-03");
}

}  // namespace
}  // namespace vorlane::project
