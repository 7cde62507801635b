// `vorlane note new` end to end: the note, the vault index, the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace vorlane::testing {
namespace {

// The heading written when vault/notes/index.md does not exist yet; an existing index keeps its
// own heading.
constexpr const char* kFallbackIndex =
    "# Vault de Conhecimento\n\n"
    "> Ponto de entrada de conhecimento do projeto para agentes e pessoas.\n\n"
    "## Índice\n\n";

// The expected note: the title is quoted in the front matter and raw in the heading, and the date
// fills date:.
std::string Note(const std::string& quoted_title, const std::string& title,
                 const std::string& date) {
  return "---\ntitle: " + quoted_title + "\ntags: []\ndate: " + date +
         "\nrelated: []\n---\n\n# " + title +
         "\n\n## Problem\n\n<!-- Descreva o problema ou situação que motivou esta nota. -->\n\n"
         "## Root cause\n\n<!-- Qual foi a causa raiz identificada? -->\n\n"
         "## Solution\n\n<!-- Como foi resolvido ou mitigado? O que deve ser feito? -->\n";
}

TEST(NoteNew, WritesTheNoteAndIndexesIt) {
  TempProject p;
  const std::string date = Today();
  // The name is the lowercased, hyphen-joined title followed by today's date.
  const std::string stem = "falha-no-deploy-" + date;
  RunResult r = p.Run({"note", "new", "Falha no deploy"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "created vault/notes/" + stem + ".md\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(p.Read("vault/notes/" + stem + ".md"),
            Note("\"Falha no deploy\"", "Falha no deploy", date));
  const std::string index = std::string(kFallbackIndex) + "- [" + stem + "](" + stem + ".md)\n";
  EXPECT_EQ(p.Read("vault/notes/index.md"), index);

  // Again the same day: refused, nothing changes.
  p.Write("vault/notes/" + stem + ".md", "edited\n");
  // A title differing only in case gives the same name, so it collides with the first note.
  r = p.Run({"note", "new", "falha no DEPLOY"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: nota \"" + stem + ".md\" já existe — não sobrescrita\n");
  EXPECT_EQ(p.Read("vault/notes/" + stem + ".md"), "edited\n");
  EXPECT_EQ(p.Read("vault/notes/index.md"), index);

  // Without a title the argument count check fails before anything is written.
  r = p.Run({"note", "new"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: accepts 1 arg(s), received 0\n")) << r.err;
}

TEST(NoteNew, ExistingIndexAndAwkwardTitles) {
  TempProject p;
  const std::string date = Today();
  // A wiki link already names the first note; the index ends without a
  // line end.
  p.Write("vault/notes/index.md", "# Notas\n\n- [[cache-frio-" + date + "]]");
  struct Case {
    std::string title;
    std::string name;
    std::string quoted;
  } cases[] = {
      {"Cache frio", "cache-frio-" + date + ".md", "\"Cache frio\""},
      {"Erro \"fatal\": timeout", "erro-fatal-timeout-" + date + ".md",
       "\"Erro \\\"fatal\\\": timeout\""},
      {"???", "-" + date + ".md", "\"???\""},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run({"note", "new", c.title});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "created vault/notes/" + c.name + "\n");
    EXPECT_EQ(p.Read("vault/notes/" + c.name), Note(c.quoted, c.title, date));
  }
  EXPECT_EQ(p.Read("vault/notes/index.md"),
            "# Notas\n\n- [[cache-frio-" + date + "]]\n"
            "- [erro-fatal-timeout-" + date + "](erro-fatal-timeout-" + date + ".md)\n"
            "- [-" + date + "](-" + date + ".md)\n");
}

TEST(NoteNew, RefusedThroughALink) {
  TempProject p;
  // Writing through "../" creates the outside directory the link will point at.
  p.Write("../outside/keep", "");
  ASSERT_EQ(symlink(p.Path("../outside").c_str(), p.Path("vault").c_str()), 0);
  RunResult r = p.Run({"note", "new", "X"});
  const std::string cause = "refusing write to " + p.dir() +
                            "/vault/notes: refusing reparse-point path \"" + p.dir() +
                            "/vault\" (mode Lrwxrwxrwx)";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vorlane: " + cause + "\nError: " + cause + "\n");
  // The refusal happens before notes/ is made, so nothing appears inside the link's target.
  EXPECT_FALSE(p.Exists("../outside/notes"));
}

}  // namespace
}  // namespace vorlane::testing
