// `vorlane adr new` and `vorlane adr list` end to end: in the project and
// in the global (home) scope, without a terminal and on a real one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/process.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

// Builds the exact ADR text that `adr new` is expected to write: frontmatter, a heading, a
// Date/Status line and four sections. An empty `context` keeps the Context placeholder comment.
std::string ProposedADR(const std::string& title, const std::string& date,
                        const std::string& context = "") {
  return "---\nstatus: Proposed\ndate: " + date + "\nauthor: \"\"\n---\n\n# ADR: " + title +
         "\n\n> Date: " + date + " | Status: Proposed\n\n## Context\n" +
         (context.empty() ? "<!-- What is the situation that motivates this decision? -->"
                          : context) +
         "\n\n## Decision\n<!-- What was decided? -->\n\n"
         "## Consequences\n<!-- What are the positive and negative consequences of this "
         "decision? -->\n\n"
         "## Alternatives Considered\n<!-- What other options were evaluated and why were they "
         "rejected? -->\n";
}

TEST(ADRNew, WritesTheADRAndNeverReplacesIt) {
  TempProject p;
  const std::string date = Today();
  const std::string rel = "docs/adr/ADR-" + date + "-use-postgres.md";
  RunResult r = p.Run({"adr", "new", "Use Postgres"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "created " + rel + "\n");
  EXPECT_EQ(r.err, "");
  // Without a terminal the four sections keep their placeholders.
  EXPECT_EQ(p.Read(rel), ProposedADR("Use Postgres", date));

  // The same title the same day: the first ADR (maybe edited, maybe
  // accepted by now) stays as it is.
  p.Write(rel, "accepted by hand\n");
  // A title differing only in case, spacing and punctuation gives the same slug and the same file
  // name. The command exits 1 and leaves the edited file untouched.
  r = p.Run({"adr", "new", "use   postgres!"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: ADR \"ADR-" + date + "-use-postgres.md\" já existe — não sobrescrito\n");
  EXPECT_EQ(p.Read(rel), "accepted by hand\n");

  // A title of punctuation only leaves the slug empty.
  r = p.Run({"adr", "new", "?!"});
  EXPECT_EQ(r.out, "created docs/adr/ADR-" + date + "-.md\n");
  EXPECT_EQ(p.Read("docs/adr/ADR-" + date + "-.md"), ProposedADR("?!", date));
}

TEST(ADRNew, ScopeAndConfiguredDirectory) {
  TempProject p;
  const std::string date = Today();

  RunResult r = p.Run({"adr", "new", "--scope", "global", "X"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string global = p.home() + "/.vorlane/adr/ADR-" + date + "-x.md";
  EXPECT_EQ(r.out, "created " + global + "\n");
  // The home directory lies beside the project directory, which is why it is reached by a relative
  // "../home" path. The project gets no docs folder.
  EXPECT_EQ(p.Read("../home/.vorlane/adr/ADR-" + date + "-x.md"), ProposedADR("X", date));
  EXPECT_FALSE(p.Exists("docs"));

  struct Case {
    std::string yaml;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {"", {"adr", "new", "--scope", "Global", "X"}, "",
       "Error: --scope inválido: \"Global\" (use \"project\" ou \"global\")\n"},
      {"", {"adr", "list", "--scope", "team"}, "",
       "Error: --scope inválido: \"team\" (use \"project\" ou \"global\")\n"},
      {"adr_dirs: [decisions, docs/adr]\n", {"adr", "new", "--scope", "project", "Y"},
       "created decisions/ADR-" + date + "-y.md\n", ""},
      {"adr_dirs: []\n", {"adr", "new", "Z"}, "",
       "Error: adr_dirs está vazio em vorlane.yaml — nenhum diretório de ADR no escopo project "
       "(adicione um diretório a adr_dirs ou use --scope global)\n"},
      {"adr_dirs: []\n", {"adr", "list"}, "",
       "Error: adr_dirs está vazio em vorlane.yaml — nenhum diretório de ADR no escopo project "
       "(adicione um diretório a adr_dirs ou use --scope global)\n"},
  };
  for (const Case& c : cases) {
    // Each case overwrites vorlane.yaml, so the cases do not depend on one another's
    // configuration.
    p.Write("vorlane.yaml", c.yaml);
    r = p.Run(c.args);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.yaml;
    EXPECT_EQ(r.out, c.out) << c.yaml;
    EXPECT_EQ(r.err, c.err) << c.yaml;
  }
  EXPECT_TRUE(p.Exists("decisions/ADR-" + date + "-y.md"));
  EXPECT_FALSE(p.Exists("docs/adr"));

  r = p.Run({"adr", "new"});
  EXPECT_EQ(r.status, 1);
  // With no title, the argument count check fails before anything is written.
  EXPECT_TRUE(r.err.starts_with("Error: accepts 1 arg(s), received 0\n")) << r.err;
}

TEST(ADRNew, RefusedThroughALink) {
  TempProject p;
  p.Write("../outside/keep", "");
  // docs is made a symbolic link to a folder outside the project. The write of the temporary file
  // under docs/adr is then refused, and the cause is printed twice: once with the "vorlane:"
  // prefix and once as the error.
  ASSERT_EQ(symlink(p.Path("../outside").c_str(), p.Path("docs").c_str()), 0);
  RunResult r = p.Run({"adr", "new", "X"});
  const std::string cause = "refusing write to " + p.dir() +
                            "/docs/adr/.vorlane-new-adr: refusing reparse-point path \"" + p.dir() +
                            "/docs\" (mode Lrwxrwxrwx)";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vorlane: " + cause + "\nError: " + cause + "\n");
  // Nothing was created through the link.
  EXPECT_FALSE(p.Exists("../outside/adr"));
}

TEST(ADRList, StatusesInPathOrder) {
  TempProject p;
  RunResult r = p.Run({"adr", "list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "No ADRs found in docs/adr\n");

  // Written in reverse name order, so the listing order is shown to come from the paths and not
  // from the order of writing.
  p.Write("docs/adr/ADR-2026-01-02-b.md", "> Date: 2026-01-02 | Status: Proposed\n");
  p.Write("docs/adr/ADR-2026-01-01-a.md", "> Date: 2026-01-01 | Status: Proposed\n\n"
                                          "Later: | Status: Accepted\n");
  p.Write("docs/adr/archive/ADR-2025-01-01-old.md", "no status line\n");
  // notes.md carries a status line but is missing from the expected listing.
  p.Write("docs/adr/notes.md", "| Status: Accepted\n");
  r = p.Run({"adr", "list", "extra", "words"});  // extra arguments are ignored
  EXPECT_EQ(r.status, 0) << r.err;
  // Names are padded to 60 columns, for example 19 + 41 or 21 + 39, before the status. File "a"
  // reports Accepted, which comes from its later status line. A file in a subfolder is listed
  // after the top-level files, and one without a status line shows "unknown".
  EXPECT_EQ(r.out,
            "ADR-2026-01-01-a.md" + std::string(41, ' ') + " Accepted\n"
            "ADR-2026-01-02-b.md" + std::string(41, ' ') + " Proposed\n"
            "ADR-2025-01-01-old.md" + std::string(39, ' ') + " unknown\n");

  r = p.Run({"adr", "list", "--scope", "global"});
  EXPECT_EQ(r.out, "No ADRs found in " + p.home() + "/.vorlane/adr\n");
}

TEST(ADRNew, FormOnARealTerminal) {
  // The test drives the interactive form through tmux, so it is skipped where tmux is missing.
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  const std::string date = Today();
  {
    TempProject p;
    TmuxSession t(p, VorlaneOnTerminal({"adr", "new", "Use Postgres"}));
    ASSERT_TRUE(t.WaitFor("What is the situation that motivates this decision?"));
    t.Type("Reads are slow");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("What was decided?"));
    t.Type("Postgres");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("What are the positive and negative consequences?"));
    // An empty answer keeps that section's placeholder in the written file.
    t.Keys({"Enter"});  // left empty: the placeholder stays
    ASSERT_TRUE(t.WaitFor("What other options were evaluated and why were they rejected?"));
    t.Type("MySQL");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("[exit 0]"));
    const std::string rel = "docs/adr/ADR-" + date + "-use-postgres.md";
    EXPECT_EQ(p.Read("out.txt"), "created " + rel + "\n");
    std::string want = ProposedADR("Use Postgres", date, "Reads are slow");
    // 26 is the length of "<!-- What was decided? -->" and 70 is the length of the Alternatives
    // placeholder comment, so each whole comment is replaced by the typed answer.
    want.replace(want.find("<!-- What was decided? -->"), 26, "Postgres");
    want.replace(want.find("<!-- What other options"), 70, "MySQL");
    EXPECT_EQ(p.Read(rel), want);
  }
  {  // Aborted: nothing written.
    TempProject p;
    TmuxSession t(p, VorlaneOnTerminal({"adr", "new", "Use Postgres"}));
    ASSERT_TRUE(t.WaitFor("What is the situation that motivates this decision?"));
    // Interrupting at the first prompt exits 1, with no output and no ADR folder created.
    t.Keys({"C-c"});
    ASSERT_TRUE(t.WaitFor("[exit 1]"));
    EXPECT_EQ(p.Read("out.txt"), "");
    EXPECT_FALSE(p.Exists("docs/adr"));
  }
}

}  // namespace
}  // namespace vorlane::testing
