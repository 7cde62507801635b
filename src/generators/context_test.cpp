#include "generators/context.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::generators {
namespace {

TEST(ContextFrontmatterField, Table) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"---\nstatus: Accepted\n---\n# t\n", "Accepted"},
      // Lines are trimmed, so indented or CR LF blocks still count.
      {"  ---  \r\n  status:   \"Open\"  \r\n---\r\n", "Open"},
      // Every quote at either end goes, after the blanks.
      {"---\nstatus: '\"Done\"'\n---\n", "Done"},
      {"---\nstatus: \" Draft \"\n---\n", " Draft "},
      {"---\nstatus: a: b \n---\n", "a: b"},
      // The first matching line decides, even when its value is empty.
      {"---\nstatus:\nstatus: Late\n---\n", ""},
      {"---\nstatuses: No\nstatus: Yes\n---\n", "Yes"},
      {"---\nStatus: Upper\n---\n", ""},  // the key's case matters
      {"---\ntitle: x\n---\nstatus: After\n", ""},  // only inside the block
      {"---\nstatus: Unclosed\n", "Unclosed"},
      {"# Title\n---\nstatus: Late\n---\n", ""},  // the block must come first
      {"---x\nstatus: A\n---\n", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(contextFrontmatterField(c.text, "status"), c.want) << c.text;
  EXPECT_EQ(contextFrontmatterField("---\ndate: 2026-01-02\n---\n", "date"), "2026-01-02");
}

TEST(ExtractInlineStatus, Table) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"# ADR\n| Status: Draft |\n", "Draft"},
      // A further field after the status is not part of it.
      {"| Status: Open | Blocked by ADRs: ADR-002-cache.md |\n", "Open"},
      {"> | Status: Proposed | Date: 2026-01-05 |\n", "Proposed"},
      {"| Status: Done\r\n", "Done"},
      {"| Status: Done >|\n", "Done"},
      {"| Status:   In review  |\n", "In review"},
      {"| Status: |\n", ""},
      {"| Status: First |\n| Status: Second |\n", "First"},
      {"Status: Done\n", "unknown"},  // the leading cell mark is required
      {"| status: done |\n", "unknown"},
      {"", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(extractInlineStatus(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace vorlane::generators
