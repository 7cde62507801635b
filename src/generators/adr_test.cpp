/*
 * Tests the ADR texts and writers in a fresh project directory whose clock the DocumentDirTest
 * fixture fixes at 2026-03-04. It covers the exact Proposed and Draft texts, how parseADRMeta
 * picks its status line, and the ListADRs table. It also checks that NewADR and NewADRDraft never
 * overwrite a file and never write through a link leading out of the project.
 */
#include "generators/adr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

// The four placeholder sections that end both a Proposed and a Draft text; the Consequences
// placeholder is longer than the question the form shows.
constexpr const char* kPlaceholders =
    "## Context\n<!-- What is the situation that motivates this decision? -->\n\n"
    "## Decision\n<!-- What was decided? -->\n\n"
    "## Consequences\n<!-- What are the positive and negative consequences of this decision? "
    "-->\n\n"
    "## Alternatives Considered\n<!-- What other options were evaluated and why were they "
    "rejected? -->\n";

TEST(ADRText, PlaceholdersAndVerbatimSections) {
  ADRContent c;
  c.Title = "Use \"Postgres\": now";  // not frontmatter: stays as typed
  EXPECT_EQ(ADRText(c, "2026-03-04"),
            std::string("---\nstatus: Proposed\ndate: 2026-03-04\nauthor: \"\"\n---\n\n"
                        "# ADR: Use \"Postgres\": now\n\n"
                        "> Date: 2026-03-04 | Status: Proposed\n\n") +
                kPlaceholders);

  // Each section is inserted as given: a single blank replaces the placeholder, and only an empty
  // string brings it back, as Consequences shows.
  c.Context = " ";  // blanks are text, not emptiness
  c.Decision = "line one\nline two";
  c.Consequences = "";
  c.Alternatives = "none";
  const std::string t = ADRText(c, "2026-03-04");
  EXPECT_NE(t.find("## Context\n \n\n## Decision\nline one\nline two\n\n## Consequences\n<!-- "
                   "What are the positive"),
            std::string::npos)
      << t;
  EXPECT_TRUE(t.ends_with("## Alternatives Considered\nnone\n")) << t;
}

TEST(ADRText, Draft) {
  EXPECT_EQ(ADRDraftText("Sso Provider", "2026-03-04"),
            std::string("---\nstatus: Draft\ndate: 2026-03-04\nauthor: \"\"\n---\n\n"
                        "# ADR: Sso Provider\n\n"
                        "> Date: 2026-03-04 | Status: Draft\n\n") +
                kPlaceholders);
}

using ADRFiles = DocumentDirTest;

// Unlike extractInlineStatus, parseADRMeta takes the last matching line and does not cut at a
// further " |" cell. The limit cases use 64 * 1024 = 65536 characters: a line of that length ends
// reading, while one of 65535 does not.
TEST_F(ADRFiles, ParseADRMeta) {
  struct Case {
    const char* name;
    std::string text;
    const char* status;
  } cases[] = {
      {"later-line-wins", "> Date: x | Status: Proposed\n\nnote | Status: Accepted\n", "Accepted"},
      {"none", "---\nstatus: Accepted\n---\n# ADR: x\n", "unknown"},
      {"empty-value", "> Date: x | Status: \n", ""},
      {"trailing-marks", "| Status: Accepted | >  \n", "Accepted"},
      {"further-field", "> Date: x | Status: Proposed | Owner: ana\n", "Proposed | Owner: ana"},
      {"crlf", "> Date: x | Status: Superseded\r\n", "Superseded"},
      {"first-occurrence", "| Status: A | Status: B\n", "A | Status: B"},
      {"no-final-newline", "| Status: Draft", "Draft"},
      {"long-line-stops", "| Status: Draft\n" + std::string(64 * 1024, 'x') + "\n| Status: Late\n",
       "Draft"},
      {"line-below-limit", std::string(64 * 1024 - 1, 'x') + "\n| Status: Read\n", "Read"},
  };
  for (const Case& c : cases) {
    Write(c.name, c.text);
    EXPECT_EQ(parseADRMeta(c.name), c.status) << c.name;
  }
  EXPECT_EQ(parseADRMeta("missing.md"), "unknown");
}

TEST_F(ADRFiles, ListADRs) {
  std::ostringstream empty;
  ListADRs("docs/adr", empty);
  EXPECT_EQ(empty.str(), "No ADRs found in docs/adr\n");

  Write("docs/adr/ADR-2026-01-02-b.md", "> Date: 2026-01-02 | Status: Proposed\n");
  // Two status lines: the later one, Accepted, is what the listing shows.
  Write("docs/adr/ADR-2026-01-01-a.md", "| Status: Proposed\n| Status: Accepted\n");
  Write("docs/adr/old/ADR-2025-12-01-old.md", "no status\n");
  Write("docs/adr/adr-lower.md", "| Status: \n");
  // README.md is not an ADR file and must not be listed, while adr-lower.md is listed despite its
  // lower-case prefix.
  Write("docs/adr/README.md", "| Status: Accepted\n");
  // 15 + 50 + 3 = 68 characters, longer than the 60-wide column, so its row gets no padding before
  // the blank.
  const std::string long_name = "ADR-2026-01-03-" + std::string(50, 'l') + ".md";
  Write("docs/adr/" + long_name, "| Status: Draft\n");
  std::ostringstream out;
  ListADRs("docs/adr", out);
  // The expected order is the byte order of the full paths: 'A' sorts before 'a', which sorts
  // before the "old/" folder.
  auto row = [](const std::string& name, const std::string& status) {
    return name + std::string(name.size() < 60 ? 60 - name.size() : 0, ' ') + " " + status + "\n";
  };
  // By full path: sub-folders after the files beside them; long names not cut.
  EXPECT_EQ(out.str(), row("ADR-2026-01-01-a.md", "Accepted") +
                           row("ADR-2026-01-02-b.md", "Proposed") + long_name + " Draft\n" +
                           row("adr-lower.md", "") + row("ADR-2025-12-01-old.md", "unknown"));
}

TEST_F(ADRFiles, NewADRRefusesTheSameNameTheSameDay) {
  ADRContent c;
  c.Title = "Use Postgres";
  std::ostringstream out;
  const std::string dir = project() + "/docs/adr";
  // The name comes from the fixture's date and the title's slug, lower-cased with the blank turned
  // into a hyphen.
  ASSERT_TRUE(NewADR(dir, c, out).ok());
  const std::string file = dir + "/ADR-2026-03-04-use-postgres.md";
  EXPECT_EQ(out.str(), "created " + file + "\n");
  // Changes the file so the check below can prove the second call left it alone.
  Write(file, "edited, Accepted\n");

  c.Context = "another";
  // Different content under the same name is still refused, because only the file name decides.
  Status again = NewADR(dir, c, out);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(again.error().Is(ErrorKind::kExist));
  EXPECT_EQ(again.error().message,
            "ADR \"ADR-2026-03-04-use-postgres.md\" já existe — não sobrescrito");
  EXPECT_EQ(Read(file), "edited, Accepted\n");

  // The refusal holds only within one day: a new date gives a new name, and that name is written.
  SetDate(2026, 3, 5);  // a new day gives a new name
  ASSERT_TRUE(NewADR(dir, c, out).ok());
  EXPECT_TRUE(Exists(dir + "/ADR-2026-03-05-use-postgres.md"));
}

TEST_F(ADRFiles, NewADRRefusedThroughALink) {
  ADRContent c;
  c.Title = "X";
  std::ostringstream out;

  // A directory that is a link out of the project: refused, nothing written.
  std::filesystem::create_directory(outside() + "/target");
  // docs is a link to a folder outside the project, so docs/adr would land there; the error names
  // the link itself by its absolute path inside the project.
  ASSERT_EQ(symlink((outside() + "/target").c_str(), "docs"), 0);
  // The refusal is also printed on standard error with a "vorlane: " prefix, which is checked
  // below.
  testing::internal::CaptureStderr();
  Status refused = NewADR("docs/adr", c, out);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(refused.error().message,
            "refusing write to " + project() + "/docs/adr/.vorlane-new-adr: refusing reparse-point "
            "path \"" + project() + "/docs\" (mode Lrwxrwxrwx)");
  EXPECT_EQ(err, "vorlane: " + refused.error().message + "\n");
  // Nothing was made through the link: not even the adr folder exists in the target.
  EXPECT_FALSE(Exists(outside() + "/target/adr"));
  EXPECT_EQ(out.str(), "");
}

TEST_F(ADRFiles, NewADRDraftIsMadeOncePerSlug) {
  const std::string dir = project() + "/docs/adr";
  std::ostringstream out;
  auto first = NewADRDraft("sso-provider", dir, out);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(*first, "ADR-2026-03-04-sso-provider.md");
  EXPECT_EQ(out.str(), "created ADR-2026-03-04-sso-provider.md\n");
  // The Draft title is derived from the slug, here "sso-provider" giving "Sso Provider".
  EXPECT_EQ(Read(dir + "/" + *first), ADRDraftText("Sso Provider", "2026-03-04"));

  // Another day, and an older ADR of the same slug in a sub-folder: the
  // first by path is reused.
  SetDate(2026, 4, 1);
  Write(dir + "/2025/ADR-2025-01-01-sso-provider.md", "old\n");
  out.str("");
  auto second = NewADRDraft("sso-provider", dir, out);
  ASSERT_TRUE(second.ok());
  // The older ADR one level down is reused even though its date differs from today's.
  EXPECT_EQ(*second, "ADR-2025-01-01-sso-provider.md");
  EXPECT_EQ(out.str(), "skipped ADR-2025-01-01-sso-provider.md (already exists)\n");
  EXPECT_FALSE(Exists(dir + "/ADR-2026-04-01-sso-provider.md"));

  // A lower-case "adr-" name is an ADR file but not this Draft.
  Write(dir + "/adr-2026-01-01-api-protocol.md", "x\n");
  out.str("");
  // The lower-case "adr-" file does not match, so a new Draft is created with the date set above,
  // 2026-04-01.
  auto third = NewADRDraft("api-protocol", dir, out);
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(*third, "ADR-2026-04-01-api-protocol.md");
  EXPECT_EQ(out.str(), "created ADR-2026-04-01-api-protocol.md\n");
}

}  // namespace
}  // namespace vorlane::generators
