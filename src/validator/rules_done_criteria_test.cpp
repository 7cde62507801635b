/*
 * Tests of the open-criteria count, the cutoff exemption, the short-ref check and the notice text.
 * The tests with several inputs are table-driven.
 */
#include "validator/rules_done_criteria.h"

#include <gtest/gtest.h>

#include "validator/checks.h"

namespace vorlane::validator {
namespace {

// The heading must begin its line with exactly "## ", lie outside any fence, and may be followed
// by any text. Only unchecked boxes and unknown marks at the start of a line are open. A lapse
// needs "Caducou:" with a non-blank reason on the very next line, indented by at least two blanks.
TEST(DoneCriteria, CountOpenCriteria) {
  struct Case {
    const char* text;
    int64_t open;
  };
  const Case cases[] = {
      {"# REQ\n- [ ] no section\n", 0},
      {"## Acceptance Criteria\n- [ ] a\n- [x] b\n- [X] c\n", 1},
      {"## acceptance criteria (v2)\n- [ ] a\n", 1},
      {"## Critérios de aceite\n- [ ] a\n- [ ] b\n", 2},
      {"## CRITÉRIOS DE ACEITE\n- [ ] a\n", 1},
      {"### Acceptance Criteria\n- [ ] a\n", 0},
      {" ## Acceptance Criteria\n- [ ] a\n", 0},
      {"```\n## Acceptance Criteria\n- [ ] a\n```\n", 0},
      // The first heading outside a fence opens the section.
      {"```\n## Acceptance Criteria\n```\n## Acceptance Criteria\n- [ ] a\n", 1},
      // Lapsed: the very next line, indented by two or more blanks.
      {"## Acceptance Criteria\n- [ ] a\n  Caducou: out of scope\n", 0},
      {"## Acceptance Criteria\n- [ ] a\n      Caducou:reason\n", 0},
      {"## Acceptance Criteria\n- [ ] a\n Caducou: one blank\n", 1},
      {"## Acceptance Criteria\n- [ ] a\n\n  Caducou: too far\n", 1},
      {"## Acceptance Criteria\n- [ ] a\n  Caducou:   \n", 1},
      {"## Acceptance Criteria\r\n- [ ] a\r\n  Caducou: crlf\r\n", 0},
      {"## Acceptance Criteria\n- [ ] a\n  Caducou: hidden <!-- note -->\n", 1},
      // Any other mark is open; an indented box is no criterion.
      {"## Acceptance Criteria\n- [~] a\n- [-] b\n- [?] c\n  - [ ] d\n* [ ] e\n", 3},
      // A box inside an HTML comment still counts.
      {"## Acceptance Criteria\n<!--\n- [ ] a\n-->\n", 1},
      // A bold line ends the evaluated block; the next level-two heading the section.
      {"## Acceptance Criteria\n- [ ] a\n**Notes:**\n- [ ] b\n", 1},
      {"## Acceptance Criteria\n- [x] a\n## Other\n- [ ] b\n", 0},
      {"## Acceptance Criteria\n```\n## inside\n```\n- [ ] a\n```\n- [ ] fenced\n```\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(countREQOpenCriteria(c.text), c.open) << c.text;
}

// A usable frontmatter date decides, even against a later date in the file name. An unreadable or
// impossible frontmatter date falls back to the file name, which gives a date only when the name
// begins with "REQ-". The cutoff day itself is not exempt, and neither is a REQ with no date at
// all.
TEST(DoneCriteria, CutoffDate) {
  struct Case {
    const char* text;
    const char* path;
    bool exempt;
  };
  const Case cases[] = {
      {"---\ndate: 2026-10-03\n---\n", "docs/req/REQ-x.md", true},
      {"---\ndate: 2026-10-04\n---\n", "docs/req/REQ-x.md", false},
      {"---\ndate: \"2026-10-03T23:59\"\n---\n", "docs/req/REQ-2026-12-01-x.md", true},
      {"---\ndate: soon\n---\n", "docs/req/REQ-2026-10-03-x.md", true},
      {"# no frontmatter\n", "docs/req/REQ-2026-10-04-x.md", false},
      {"# no frontmatter\n", "docs/req/x-REQ-2026-10-03.md", false},
      {"---\ndate: 2026-02-30\n---\n", "docs/req/REQ-x.md", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reqDoneOpenCriteriaExempt(c.text, c.path), c.exempt) << c.text << c.path;
}

// Blanks, shell characters such as "$(" and non-ASCII letters are refused, as are the empty name
// and a leading "-".
TEST(DoneCriteria, ShortRefNames) {
  for (const char* ok : {"upstream/main", "upstream/release-1.2_x", "a"})
    EXPECT_TRUE(shortRefSafe(ok)) << ok;
  for (const char* bad : {"", "-upstream", "upstream/ma in", "upstream/$(x)", "upstream/ção"})
    EXPECT_FALSE(shortRefSafe(bad)) << bad;
}

// The second call shows where the upstream text goes: right after the cutoff date and before the
// enforced count.
TEST(DoneCriteria, Notice) {
  EXPECT_EQ(reqDoneOpenCriteriaNotice(0, 0, 1, ""),
            "req_done_open_criteria: 0 Done REQ(s) with open criteria exempt as created before "
            "cutoff 2026-10-04, 0 enforced, 1 Done REQ(s) scanned (cutoff declared in "
            "internal/validator/validator_req_done_criteria)");
  EXPECT_EQ(reqDoneOpenCriteriaNotice(3, 2, 9, "(2 inherited from upstream/main)"),
            "req_done_open_criteria: 3 Done REQ(s) with open criteria exempt as created before "
            "cutoff 2026-10-04 (2 inherited from upstream/main), 2 enforced, 9 Done REQ(s) "
            "scanned (cutoff declared in internal/validator/validator_req_done_criteria)");
}

}  // namespace
}  // namespace vorlane::validator
