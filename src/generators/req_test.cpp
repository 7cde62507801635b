/*
 * Tests the REQ text writer, the status rewrite and the status reader. REQText is compared against
 * whole expected documents, once with every section empty and once filled. rewriteREQStatus is
 * checked on CR LF input, and parseREQMeta on a table of small files written through the fixture.
 */
#include "generators/req.h"

#include <gtest/gtest.h>

#include <string>

#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

TEST(REQDocument, Text) {
  REQContent c;
  c.Title = "Login Social";
  EXPECT_EQ(
      REQText(c, "2026-05-02"),
      "---\nstatus: Open\ndate: 2026-05-02\nauthor: \"\"\nadr: \"\"\nroadmap: \"\"\n---\n\n"
      "# REQ: Login Social\n\n"
      "> Date: 2026-05-02 | Status: Open\n| Linear Issue: \n| Jira Issue: \n\n"
      "## Motivation\n<!-- Why is this requirement needed? What problem does it solve? -->\n\n"
      "## Acceptance Criteria\n- [ ]\n- [ ]\n\n"
      "## Linked ADR\n<!-- Reference the ADR that governs this requirement -->\nADR: \n\n"
      "## Blocked by ADRs\n<!-- none -->\n\n"
      "## Linked Roadmap\n<!-- Reference the roadmap that implements this requirement -->\n"
      "Roadmap: \n");

  // Filling every field replaces each placeholder comment. The two blocking ADRs add the "Blocked
  // by ADRs: 2" header cell and one "(Draft)" line each.
  c.Motivation = "Users forget passwords.";
  c.Criteria = "- [ ] SSO works";
  c.LinkedADR = "ADR-1.md";
  c.LinkedRoadmap = "R.md";
  c.DependsOnADRs = {"ADR-2026-05-02-sso-provider.md", "ADR-2026-05-02-session-management.md"};
  EXPECT_EQ(REQText(c, "2026-05-02"),
            "---\nstatus: Open\ndate: 2026-05-02\nauthor: \"\"\nadr: \"\"\nroadmap: \"\"\n---\n\n"
            "# REQ: Login Social\n\n"
            "> Date: 2026-05-02 | Status: Open | Blocked by ADRs: 2\n| Linear Issue: \n"
            "| Jira Issue: \n\n"
            "## Motivation\nUsers forget passwords.\n\n"
            "## Acceptance Criteria\n- [ ] SSO works\n\n"
            "## Linked ADR\n<!-- Reference the ADR that governs this requirement -->\n"
            "ADR: ADR-1.md\n\n"
            "## Blocked by ADRs\n"
            "<!-- ADRs in Draft status that must be Accepted before a roadmap can be created -->\n"
            "- ADR-2026-05-02-sso-provider.md (Draft)\n"
            "- ADR-2026-05-02-session-management.md (Draft)\n\n"
            "## Linked Roadmap\n<!-- Reference the roadmap that implements this requirement -->\n"
            "Roadmap: R.md\n");
}

// The input uses CR LF and the expected output has only LF, so the rewrite also normalizes line
// endings; the header cell after Status is preserved.
TEST(REQDocument, StatusRewriteKeepsHeaderCells) {
  StatusRewrite rw = rewriteREQStatus(
      "---\r\nstatus: Open\r\n---\r\n\r\n# REQ: x\r\n\r\n> Date: d | Status: Open | Blocked by "
      "ADRs: 2\r\n",
      "wip");
  EXPECT_TRUE(rw.changed);
  EXPECT_EQ(rw.content,
            "---\nstatus: wip\n---\n\n# REQ: x\n\n> Date: d | Status: wip | Blocked by ADRs: 2\n");
}

// Fixture-based for the Write helper that the status files below need.
class REQMeta : public DocumentDirTest {};

TEST_F(REQMeta, StatusOfAFile) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    const char* status;
  } cases[] = {
      {"frontmatter wins", "---\nStatus: \"blocked\"\n---\n> Date: d | Status: Open\n", "blocked"},
      {"last frontmatter value", "---\nstatus: a\nSTATUS: 'b'\nstatus:\n---\n", "b"},
      {"header when frontmatter has none", "---\ndate: d\n---\n> Date: d | Status: wip >  |\n",
       "wip"},
      {"first header wins", "| Status: one | x\n| Status: two\n", "one"},
      {"empty header passed over", "| Status:  |\n| Status: two\n", "two"},
      {"frontmatter after a header line", "| Status: head\n---\nstatus: fm\n---\n", "fm"},
      {"CR LF", "---\r\nstatus: done\r\r\n---\r\n", "done"},
      {"nothing", "# REQ: x\n", "unknown"},
      {"missing file", nullptr, "unknown"},
  };
  // Each case gets its own file name, so no case reads a file an earlier case wrote; the null-text
  // case therefore points at a name that was never written.
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = "REQ-" + std::to_string(i++) + ".md";
    if (c.text != nullptr) Write(path, c.text);
    EXPECT_EQ(parseREQMeta(path), c.status) << c.name;
  }
}

}  // namespace
}  // namespace vorlane::generators
