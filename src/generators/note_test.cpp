/*
 * Tests the note template, index detection, index appending and the whole NewNote flow. The pure
 * functions are called directly. The file tests run in the DocumentDirTest fixture, working on
 * paths relative to the current directory through its Read, Write, SetDate, project and outside
 * helpers. They replace projectRootGetwd to make the working-directory lookup fail, and pin the
 * date to 2026-06-01 so every expected file name is exact.
 */
#include "generators/note.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "base/yaml.h"
#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

// The three sections NoteText appends after the heading, spelled out so the first expectation
// covers the whole note text.
constexpr const char* kBody =
    "## Problem\n\n<!-- Descreva o problema ou situação que motivou esta nota. -->\n\n"
    "## Root cause\n\n<!-- Qual foi a causa raiz identificada? -->\n\n"
    "## Solution\n\n<!-- Como foi resolvido ou mitigado? O que deve ser feito? -->\n";

// The frontmatter title as a YAML reader sees it.
std::string FrontmatterTitle(const std::string& note) {
  // Finds the closing fence after the 4-byte opening "---\n". A length of end-3 keeps the newline
  // of the last frontmatter line: for "---\ntitle: x\n---\n", end is 12 and the slice is "title:
  // x\n".
  size_t end = note.find("\n---\n", 4);
  auto s = yaml::Parse(note.substr(4, end - 3));
  // These sentinel strings turn a parse failure or a missing key into an ordinary mismatch in
  // EXPECT_EQ.
  if (!s.ok() || s->documents.empty()) return "<parse error>";
  for (const auto& [k, v] : s->documents[0]->pairs)
    if (k->text == "title") return v->text;
  return "<no title>";
}

TEST(NoteText, TemplateAndTitleQuoting) {
  EXPECT_EQ(NoteText("Falha no deploy", "2026-06-01"),
            std::string("---\ntitle: \"Falha no deploy\"\ntags: []\ndate: 2026-06-01\n"
                        "related: []\n---\n\n# Falha no deploy\n\n") +
                kBody);

  // A title that would break a bare double-quoted slot is escaped there and
  // reads back as typed; the heading keeps it unchanged.
  for (std::string title : {"Erro \"fatal\": timeout", "C:\\temp", "yes", "~", "42",
                            "a: b # c", "tab\there"}) {
    // Each title would change meaning unquoted: a quote or backslash, words such as "yes", "~" and
    // "42" that a YAML reader may take for non-strings, a colon followed by a comment mark, or a
    // tab.
    const std::string t = NoteText(title, "2026-06-01");
    EXPECT_EQ(FrontmatterTitle(t), title) << t;
    // Finds the raw title between "\n# " and a line end, which proves no escaping reaches the
    // heading.
    EXPECT_NE(t.find("\n# " + title + "\n"), std::string::npos) << t;
  }
}

// Every case uses the same file name. The negatives show that link text alone, a bare file name
// without parentheses, and a wiki link to a shorter stem do not count.
TEST(NoteIndex, AlreadyIndexed) {
  const char* name = "falha-no-deploy-2026-06-01.md";
  struct Case {
    const char* index;
    bool indexed;
  } cases[] = {
      {"- [x](falha-no-deploy-2026-06-01.md)\n", true},
      {"see [[falha-no-deploy-2026-06-01]] here", true},
      {"[[falha-no-deploy-2026-06-01.md]]", true},
      {"- [falha-no-deploy-2026-06-01](other.md)\n", false},
      {"falha-no-deploy-2026-06-01.md\n", false},
      {"[[falha-no-deploy]]", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(noteIsIndexed(c.index, name), c.indexed) << c.index;
}

using NoteFiles = DocumentDirTest;

// Takes one index file through four starting states in turn: missing, already linked, lacking a
// final line end, and empty. The later steps use Write to set up their own starting text.
TEST_F(NoteFiles, AppendToIndex) {
  const std::string index = "vault/notes/index.md";
  std::filesystem::create_directories("vault/notes");
  // Missing: the fallback, then the line.
  ASSERT_TRUE(appendNoteToIndex("a-2026-06-01.md").ok());
  EXPECT_EQ(Read(index), std::string(NoteIndexFallback()) + "- [a-2026-06-01](a-2026-06-01.md)\n");
  // Already there: nothing changes.
  ASSERT_TRUE(appendNoteToIndex("a-2026-06-01.md").ok());
  EXPECT_EQ(Read(index), std::string(NoteIndexFallback()) + "- [a-2026-06-01](a-2026-06-01.md)\n");

  // No final line end: one is added first.
  Write(index, "# Notes\n- [[b-2026-06-01]]");
  ASSERT_TRUE(appendNoteToIndex("b-2026-06-01.md").ok());  // a wiki link counts
  // Note b produced no write, because its wiki link matched; c is new, so a line end goes in
  // before its line.
  ASSERT_TRUE(appendNoteToIndex("c-2026-06-01.md").ok());
  EXPECT_EQ(Read(index), "# Notes\n- [[b-2026-06-01]]\n- [c-2026-06-01](c-2026-06-01.md)\n");

  // An empty index gets the line alone.
  Write(index, "");
  ASSERT_TRUE(appendNoteToIndex("d-2026-06-01.md").ok());
  // With an empty index the new line has no leading line end.
  EXPECT_EQ(Read(index), "- [d-2026-06-01](d-2026-06-01.md)\n");
}

TEST_F(NoteFiles, AppendRefusals) {
  // A failing lookup leaves the root unverifiable; the expected message nests the projectRoot
  // prefix inside the refusal text.
  projectRootGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  testing::internal::CaptureStderr();
  Status s = appendNoteToIndex("a.md");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "refusing write to vault/notes/index.md: cannot verify containment: projectRoot: "
            "getwd: gone");
  // The refusal is also reported on stderr with the "vorlane: " prefix.
  EXPECT_EQ(err, "vorlane: " + s.error().message + "\n");

  // An index that is a link is refused before anything is read or written.
  projectRootGetwd = [] { return fs::Getwd(); };
  Write(outside() + "/elsewhere.md", "outside\n");
  std::filesystem::create_directories("vault/notes");
  // The index is a link to a file outside the project; the final check proves that the target kept
  // its text.
  ASSERT_EQ(symlink((outside() + "/elsewhere.md").c_str(), "vault/notes/index.md"), 0);
  testing::internal::CaptureStderr();
  s = appendNoteToIndex("a.md");
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(Read(outside() + "/elsewhere.md"), "outside\n");
}

// Pins the run's date, so documentDate yields 2026-06-01 and the file name is known in advance.
TEST_F(NoteFiles, NewNote) {
  SetDate(2026, 6, 1);
  std::ostringstream out;
  ASSERT_TRUE(NewNote("Falha no deploy", out).ok());
  EXPECT_EQ(out.str(), "created vault/notes/falha-no-deploy-2026-06-01.md\n");
  EXPECT_EQ(Read("vault/notes/falha-no-deploy-2026-06-01.md"),
            NoteText("Falha no deploy", "2026-06-01"));
  const std::string index = std::string(NoteIndexFallback()) +
                            "- [falha-no-deploy-2026-06-01](falha-no-deploy-2026-06-01.md)\n";
  EXPECT_EQ(Read("vault/notes/index.md"), index);

  // Same slug, same day: refused, note and index untouched.
  Write("vault/notes/falha-no-deploy-2026-06-01.md", "edited\n");
  // A title that differs only in case and punctuation gives the same slug, so the pre-check
  // refuses it; the edited note and the index keep their text.
  Status again = NewNote("Falha no Deploy!", out);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message,
            "nota \"falha-no-deploy-2026-06-01.md\" já existe — não sobrescrita");
  EXPECT_EQ(Read("vault/notes/falha-no-deploy-2026-06-01.md"), "edited\n");
  EXPECT_EQ(Read("vault/notes/index.md"), index);

  // A title without slug characters.
  out.str("");
  ASSERT_TRUE(NewNote("???", out).ok());
  EXPECT_EQ(out.str(), "created vault/notes/-2026-06-01.md\n");

  // Without a working directory NewNote fails before writing anything, and the message carries
  // both the NewNote and the projectRoot prefixes.
  projectRootGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  Status lost = NewNote("x", out);
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error().message, "NewNote: projectRoot: getwd: gone");
}

}  // namespace
}  // namespace vorlane::generators
