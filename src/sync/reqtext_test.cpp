#include "sync/reqtext.h"

#include <gtest/gtest.h>

namespace vorlane::sync {
namespace {

const char kTemplate[] =
    "# REQ: Export invoices\n"
    "\n"
    "> Date: 2026-01-02 | Status: Open\n"
    "| Linear Issue: \n"
    "| Jira Issue: \n"
    "\n"
    "## Motivation\n"
    "\n"
    "Finance needs CSV.\n"
    "Monthly.\n"
    "### Detail\n"
    "More.\n"
    "## Acceptance Criteria\n"
    "- [ ] works\n";

TEST(REQText, StatusAndLinkFields) {
  const std::pair<const char*, bool> status[] = {
      {kTemplate, true},
      {"> Date: x | Status: Opened\n", true},
      {"> Date: x | Status: wip\n| Status: Open\n", false},
      {"Status: Open\n", false},
      {"> Date: x | Status: open\n", false},
  };
  for (const auto& [text, want] : status) EXPECT_EQ(isStatusOpen(text), want) << text;

  EXPECT_EQ(extractField(kTemplate, "linear_issue"), "");
  EXPECT_EQ(extractField("  | linear_issue:  ABC-1  \n", "linear_issue"), "ABC-1");
  EXPECT_EQ(extractField("| linear_issue:\n| linear_issue: ABC-1\n", "linear_issue"), "");
  EXPECT_EQ(extractField("| linear_issue_old: X\n", "linear_issue"), "");
}

TEST(REQText, TitleAndMotivation) {
  EXPECT_EQ(extractREQTitle(kTemplate), "Export invoices");
  EXPECT_EQ(extractREQTitle("x\r\n# REQ: T\r\n"), "T\r");
  EXPECT_EQ(extractREQTitle(" # REQ: T\n#REQ: U\n"), "");
  EXPECT_EQ(extractMotivation(kTemplate), "Finance needs CSV.\nMonthly.\n### Detail\nMore.");
  const std::pair<std::string, std::string> cases[] = {
      {"## Motivação\r\nPorque sim.\r\n## Next\r\n", "Porque sim."},
      {"## Motivation\nA\n## Motivation again\nB\n", "A\nB"},
      {"no heading\n", ""},
      {"## Motivation\nkept\n" + std::string(65536, 'x') + "\nlost\n", "kept"},
      {"## Motivation\n" + std::string(65535, 'y') + "\n", std::string(65535, 'y')},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(extractMotivation(text), want);
}

TEST(REQText, InjectField) {
  const std::string linked = injectField(kTemplate, "linear_issue", "ENG-7");
  EXPECT_EQ(linked.substr(0, linked.find("| Jira Issue")),
            "# REQ: Export invoices\n\n> Date: 2026-01-02 | Status: Open\n| linear_issue: ENG-7\n"
            "| Linear Issue: \n");
  // The Jira line goes under the header, above the Linear one.
  const std::string both = injectField(linked, "jira_issue", "PRJ-7");
  EXPECT_NE(both.find("| Status: Open\n| jira_issue: PRJ-7\n| linear_issue: ENG-7\n"),
            std::string::npos);
  // An empty link line is replaced whole, never duplicated.
  EXPECT_EQ(injectField("| Status: Open\r\n  | linear_issue:   trailing\nx", "linear_issue", "E-1"),
            "| Status: Open\r\n| linear_issue: E-1\nx");
  EXPECT_EQ(injectField("no status\n", "jira_issue", "P-1"), "no status\n");
}

}  // namespace
}  // namespace vorlane::sync
