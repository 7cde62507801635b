#include "project/docreaders.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::project {
namespace {

TEST(ExtractFrontmatterField, Forms) {
  struct {
    const char* text;
    const char* field;
    const char* want;
  } cases[] = {
      {"---\nstatus: Done\n---\nbody\n", "status", "Done"},
      {"---\nstatus: 'Done'\n---\n", "status", "Done"},
      {"---\nstatus: \"'Done\"'\n---\n", "status", "Done"},  // any mix of quotes
      {"---\r\nstatus: Done\r\n---\r\n", "status", "Done"},   // CRLF
      {"---\n  status:   Done  \n---\n", "status", "Done"},
      {"---\nStatus: Done\n---\n", "status", ""},              // exact letter case
      {"---\nstatus : Done\n---\n", "status", ""},             // no blank before the colon
      {"\n---\nstatus: Done\n---\n", "status", ""},            // blank line first: no block
      {"\xef\xbb\xbf---\nstatus: Done\n---\n", "status", ""},  // byte-order mark
      {"---\nstatus: Done\n", "status", ""},                   // never closed
      {"---\nstatus:\nstatus: Done\n---\n", "status", ""},     // first line decides, even empty
      {"---\ntitle: x\n---\nstatus: Done\n", "status", ""},    // body is not frontmatter
      {"--- status: Done\n---\n", "status", "Done"},           // rest of the opening line
      {"---\ntitle: a\n----\nstatus: Done\n", "status", ""},   // any line starting --- closes
      {"---\nstatuses: x\nstatus: y\n---\n", "status", "y"},
      {"---\nstatusx: 1\n---\n", "status", ""},
      {"---\ndate: 2026-01-05\n---\n", "date", "2026-01-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extractFrontmatterField(c.text, c.field), c.want) << c.text;
}

TEST(ReqStatus, DoneOpenAndValue) {
  struct {
    const char* text;
    bool done;
    bool open;
    const char* value;
  } cases[] = {
      {"---\nstatus: Done\n---\n", true, false, "Done"},
      {"---\nSTATUS: 'done'\n---\n", true, false, "done"},
      {"# REQ\n| Status: Open | Date: x |\n", false, true, "Open"},
      {"| Status: done\n", true, false, "done"},
      // The empty status line decides for Open but is passed over for Done.
      {"---\nstatus:\n---\n| Status: Open |\n", false, false, "Open"},
      {"---\nstatus:\n---\n| Status: Done |\n", true, false, "Done"},
      // The first line that decides wins; the frontmatter has no special place.
      {"| Status: Open |\nstatus: Done\n", false, true, "Open"},
      {"text\n  Status : \"Open\"  \r\nstatus: Done\n", false, true, "Open"},
      {"status: Draft\n", false, false, "Draft"},
      {"| Status:Open |\n", false, false, ""},  // the cell needs one blank after the colon
      {"no status here\n", false, false, ""},
      {"", false, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reqStatusIsDone(c.text), c.done) << c.text;
    EXPECT_EQ(reqStatusIsOpen(c.text), c.open) << c.text;
    EXPECT_EQ(reqStatusValue(c.text), c.value) << c.text;
  }
}

TEST(ResolveAdrStatus, FrontmatterThenHeaderCell) {
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"---\nstatus: Accepted\n---\n| Status: Draft |\n", "Accepted"},
      {"---\nstatus: ''\n---\n| Status: Draft | Date: x |\n", "Draft"},
      {"# ADR\n  | Status: Proposed\r\n", "Proposed"},
      {"# ADR\nstatus: Accepted\n", ""},  // a body key line is not read for ADRs
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveAdrStatus(c.text), c.want) << c.text;
}

TEST(StatusIsNotAccepted, Values) {
  for (const char* s : {"Draft", "draft", "PROPOSED", "Proposed"}) EXPECT_TRUE(statusIsNotAccepted(s));
  for (const char* s : {"", "Accepted", " Draft", "Drafted", "Superseded"})
    EXPECT_FALSE(statusIsNotAccepted(s)) << s;
}

class DocReadersFileTest : public ProjectDirTest {};

TEST_F(DocReadersFileTest, ParseBlockedADRs) {
  Write("REQ-1.md",
        "# REQ\r\n"
        "- ADR-0.md before the section\r\n"
        " ## Blocked by ADRs\r\n"  // a leading blank does not open it
        "## Blocked by ADRs\r\n"
        "- ADR-1.md (draft)\r\n"
        "- docs/adr/ADR-2.md\r\n"
        "- see ADR-3.md\r\n"
        "  - ADR-4.md\r\n"
        "-ADR-5.md\r\n"
        "- ADR-1.md\r\n"
        "## Notes\r\n"
        "- ADR-6.md\r\n");
  auto names = parseBlockedADRs("REQ-1.md");
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"ADR-1.md", "docs/adr/ADR-2.md", "ADR-1.md"}));

  Write("REQ-2.md", "## Blocked by ADRs \n- ADR-1.md\n");  // trailing blank: no section
  EXPECT_TRUE(parseBlockedADRs("REQ-2.md")->empty());

  auto missing = parseBlockedADRs("nope.md");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "open nope.md: no such file or directory");
  Mkdir("dir.md");
  EXPECT_EQ(parseBlockedADRs("dir.md").error().message, "not a regular file");
}

TEST_F(DocReadersFileTest, ParseSquadFromFrontmatter) {
  Write("a.md", "---\nsquad: \"payments\"\r\n---\n");
  Write("b.md", "# x\n   squad:   core  \nsquad: other\n");
  Write("c.md", "---\nSquad: x\n---\n");
  EXPECT_EQ(parseSquadFromFrontmatter("a.md"), "\"payments\"");  // quotes stay
  EXPECT_EQ(parseSquadFromFrontmatter("b.md"), "core");
  EXPECT_EQ(parseSquadFromFrontmatter("c.md"), "");
  EXPECT_EQ(parseSquadFromFrontmatter("missing.md"), "");
}

}  // namespace
}  // namespace vorlane::project
