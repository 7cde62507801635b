/*
 * Table test for extractBodyRefPath with the field "Roadmap": frontmatter links are ignored, a
 * text with only one "---" has no body, and matches hold across letter case, CRLF and backticks.
 */
#include "validator/rules_trace.h"

#include <gtest/gtest.h>

namespace vorlane::validator {
namespace {

TEST(TraceLookups, BodyLinkComesAfterTheFrontmatter) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"---\nroadmap: a/R-1.md\n---\nRoadmap: b/R-2.md\n", "b/R-2.md"},
      {"---\nRoadmap: a/R-1.md\n---\nNo link here.\n", ""},
      {"---\nRoadmap: a/R-1.md\nRoadmap: b/R-2.md\n", ""},  // one "---": no body
      {"  ---  \r\nx: y\r\n---\r\nroadmap: `c/R-3.md` (moved)\r\n", "c/R-3.md"},
      {"---\n---\nRoadmap: —\nRoadmap: d/R-4.md\n", ""},
      {"---\n---\nRoadmap: later\nRoadmap: d/R-4.md\n---\nRoadmap: e/R-5.md\n", "d/R-4.md"},
      {"", ""},
  };
  // The text is streamed with a failure so the failing case shows its input.
  for (const Case& c : cases) EXPECT_EQ(extractBodyRefPath(c.text, "Roadmap"), c.want) << c.text;
}

}  // namespace
}  // namespace vorlane::validator
