// `vorlane roadmap new` end to end: blank and derived roadmaps, the refusals
// for a roadmap of the same name, agent namespaces and the REQ picker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/process.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

// Builds the frontmatter and header that every generated roadmap starts with. The date field and
// the Created date hold the same value, and an empty req or squad still appears as an empty quoted
// string.
std::string Head(const std::string& title, const std::string& date, const std::string& req,
                 const std::string& squad) {
  return "---\nstatus: backlog\ndate: " + date + "\nreq: \"" + req + "\"\nsquad: \"" + squad +
         "\"\n---\n\n# Roadmap: " + title + "\n\n> Created: " + date +
         " | Status: backlog\n\n## Context\n";
}

// Builds the closing wave of a blank roadmap: one pending ML named after the title, with the three
// standard acceptance checks.
std::string BlankTail(const std::string& title) {
  return "## Wave 1 — <name> (parallel MLs)\n> Dependencies: none\n\n### ML-1A — " + title +
         "\n**Status:** ⬜ Pendente\n**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n"
         "- [ ] build passes\n- [ ] tests green\n- [ ] validate passes\n";
}

TEST(RoadmapNew, BlankRoadmapAndSameNameRefusals) {
  TempProject p;
  const std::string date = Today();
  const std::string name = "ROADMAP-" + date + "-checkout.md";
  const std::string path = "docs/roadmaps/backlog/" + name;

  // Neither a REQ nor a positional title: the hint, nothing created, also
  // with --title.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"roadmap", "new"}, {"roadmap", "new", "-t", "Checkout"}}) {
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Nenhuma REQ encontrada. Crie uma REQ primeiro com 'vorlane req new \"title\"'.\n");
  }
  // The hint path writes nothing, not even the docs folder.
  EXPECT_FALSE(p.Exists("docs"));

  // A positional title is lower-cased into the slug, giving ROADMAP-<today>-checkout.md in
  // backlog.
  RunResult r = p.Run({"roadmap", "new", "Checkout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ created " + path + "\n");
  EXPECT_EQ(r.err, "");
  const std::string text = p.Read(path);
  // Without a REQ, the context keeps its placeholder comment and an empty REQ marker.
  EXPECT_TRUE(text.starts_with(Head("Checkout", date, "", "") +
                               "<!-- What problem does this roadmap solve? Link the REQ. -->\n"
                               "REQ: \n\n## Acceptance Criteria\n"))
      << text;
  // The blank template also holds a Wave 0 threat-model heading.
  EXPECT_NE(text.find("\n## Wave 0 — Threat Model\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(BlankTail("Checkout"))) << text;

  // Again the same day: the first file stays; --force rewrites it.
  p.Write(path, "edited\n");
  // checkout! slugs to the same name, so the edited file wins. Besides the notice, a second stderr
  // line warns that the file's req is empty and no REQ points to it, and the exit is still 0.
  r = p.Run({"roadmap", "new", "checkout!"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "roadmap " + name + " já existe em " + path +
                       " (criada por `vorlane req new`?) — nada sobrescrito; use --force para "
                       "recriar\nvorlane roadmap new: " +
                       name + " has empty req: and no REQ points to it — use --req to link\n");
  EXPECT_EQ(p.Read(path), "edited\n");
  // With --force the file is rewritten to exactly the first run's content.
  r = p.Run({"roadmap", "new", "Checkout", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ created " + path + "\n");
  EXPECT_EQ(p.Read(path), text);

  // Already in wip: a notice without --force, an error with it.
  std::filesystem::create_directories(p.Path("docs/roadmaps/wip"));
  std::filesystem::rename(p.Path(path), p.Path("docs/roadmaps/wip/" + name));
  r = p.Run({"roadmap", "new", "Checkout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("roadmap " + name + " já existe em docs/roadmaps/wip/" + name +
                                " — nada sobrescrito; use --force para recriar (apenas no "
                                "mesmo estado)\n"))
      << r.err;
  r = p.Run({"roadmap", "new", "Checkout", "--force"});
  // --force never recreates a roadmap in a different state: it exits 1, and backlog stays empty.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: roadmap " + name + " já existe em docs/roadmaps/wip/" + name +
                       " — --force não cria duplicata em estado diferente; mova ou apague o "
                       "existente primeiro\n");
  EXPECT_FALSE(p.Exists(path));

  // Titles: one line only; a title without letters or digits gives an
  // empty slug; more than one argument is a usage error.
  r = p.Run({"roadmap", "new", "two\nlines"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: roadmap title must be a single line: newline and carriage return are not "
            "allowed\n");
  // Two positionals are a usage error, and the usage text follows the error line.
  r = p.Run({"roadmap", "new", "a", "b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: accepts at most 1 arg(s), received 2\nUsage:")) << r.err;
  r = p.Run({"roadmap", "new", "!!!"});
  // !!! has no letter or digit, so the slug is empty and the name ends in a bare hyphen before
  // .md.
  EXPECT_EQ(r.out, "✓ created docs/roadmaps/backlog/ROADMAP-" + date + "-.md\n");
}

TEST(RoadmapNew, DerivedFromAREQ) {
  TempProject p;
  const std::string date = Today();
  std::string criteria;
  // Twenty-seven extra criteria push the ML count to 28, past the single letters. ML-1A takes the
  // checked REQ criterion, B to Z take criteria 1 to 25, and AA and AB take 26 and 27.
  for (int i = 1; i <= 27; ++i) criteria += "- [ ] criterion " + std::to_string(i) + "\n";
  const std::string req = "docs/req/REQ-2026-05-02-login.md";
  p.Write(req,
          "---\nstatus: Open\nroadmap: \"\"\n---\n\n# REQ: Login `social`\n\n**ADR:** ADR-1.md\n\n"
          "## Acceptance Criteria\n- [x] `tokens` expire\n" +
              criteria + "\n## Linked Roadmap\nRoadmap: \n");
  const std::string path = "docs/roadmaps/backlog/ROADMAP-" + date + "-login-social.md";
  // --from-req takes the title from the REQ's heading, so the positional title and -t are ignored.
  // The backticks drop out of the slug, giving login-social.
  RunResult r = p.Run({"roadmap", "new", "--from-req", req, "ignored title", "-t", "ignored"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ created " + path + "\n✓ linked REQ-2026-05-02-login.md → " + path + "\n");
  // Both link points in the REQ get the new path: the empty quoted roadmap field and the bare
  // Roadmap: marker.
  EXPECT_EQ(p.Read(req), "---\nstatus: Open\nroadmap: \"" + path +
                             "\"\n---\n\n# REQ: Login `social`\n\n**ADR:** ADR-1.md\n\n"
                             "## Acceptance Criteria\n- [x] `tokens` expire\n" +
                             criteria + "\n## Linked Roadmap\nRoadmap: " + path + "\n");
  const std::string text = p.Read(path);
  // The title keeps its backticks, req holds the REQ's path and the ADR line is carried over.
  // Criteria lose their backticks, and a checked box comes back unchecked.
  EXPECT_TRUE(text.starts_with(Head("Login `social`", date, req, "") +
                               "<!-- Derived from REQ: REQ-2026-05-02-login.md -->\nREQ: " + req +
                               "\nADR: ADR-1.md\n\n## Acceptance Criteria\n"
                               "<!-- Consolidated criteria for this roadmap. Detail per ML in "
                               "the waves below. -->\n- [ ] tokens expire\n- [ ] criterion 1\n"))
      << text;
  EXPECT_NE(text.find("\n### ML-1A — tokens expire\n"), std::string::npos);
  EXPECT_NE(text.find("\n### ML-1Z — criterion 25\n"), std::string::npos);
  EXPECT_NE(text.find("\n### ML-1AA — criterion 26\n"), std::string::npos);
  // Each derived ML lists its own criterion ahead of the build and tests checks. The validate
  // check from the blank tail is not there.
  EXPECT_TRUE(
      text.ends_with("\n### ML-1AB — criterion 27\n**Status:** ⬜ Pendente\n"
                     "**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n"
                     "- [ ] criterion 27\n- [ ] build passes\n- [ ] tests green\n"))
      << text;

  // A REQ without a title line gives its file name; one whose title holds a
  // carriage return is refused before anything is written.
  p.Write("docs/req/REQ-2026-05-03-busca.md", "no title\n");
  // With no title line, the title is the file name without its REQ- prefix and .md.
  r = p.Run({"roadmap", "new", "--from-req", "docs/req/REQ-2026-05-03-busca.md"});
  // That REQ has no frontmatter: nothing to link, nothing said.
  EXPECT_EQ(r.out, "✓ created docs/roadmaps/backlog/ROADMAP-" + date + "-2026-05-03-busca.md\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(p.Read("docs/req/REQ-2026-05-03-busca.md"), "no title\n");
  p.Write("docs/req/REQ-cr.md", "# REQ: bad\rtitle\n");
  // The carriage return in the heading fails the same single-line check as a positional title.
  r = p.Run({"roadmap", "new", "--from-req", "docs/req/REQ-cr.md"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: roadmap title must be a single line: newline and carriage return are not "
            "allowed\n");
  // A missing REQ file fails with exit 1 and a reading error.
  r = p.Run({"roadmap", "new", "--from-req", "docs/req/missing.md"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: reading REQ: ")) << r.err;

  // --req links without deriving; the title comes from the file name.
  p.Write("docs/req/REQ-2026-05-04-perfil.md", "---\nroadmap: TBD\n---\nRoadmap: –\n");
  // The TBD and dash placeholders count as unlinked and are replaced; the unquoted field stays
  // unquoted.
  r = p.Run({"roadmap", "new", "--req", "docs/req/REQ-2026-05-04-perfil.md"});
  const std::string perfil = "docs/roadmaps/backlog/ROADMAP-" + date + "-2026-05-04-perfil.md";
  EXPECT_EQ(r.out,
            "✓ created " + perfil + "\n✓ linked REQ-2026-05-04-perfil.md → " + perfil + "\n");
  EXPECT_EQ(p.Read("docs/req/REQ-2026-05-04-perfil.md"),
            "---\nroadmap: " + perfil + "\n---\nRoadmap: " + perfil + "\n");

  // REQ files exist, no terminal, no title: nothing to name the roadmap by.
  r = p.Run({"roadmap", "new"});
  // Unlike in the first test, REQ files now exist. So instead of the hint, the command wants a
  // title, a REQ link or a terminal for the picker, and exits 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: roadmap new: a title is required without a terminal — pass it as an argument "
            "or with --title, or link a REQ with --req or --from-req\n");
}

TEST(RoadmapNew, AgentNamespaces) {
  TempProject p;
  const std::string date = Today();
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice, bob]\n");
  p.Write("docs/req/alice/REQ-2026-05-02-cart.md", "# REQ: Cart\n");
  p.Write("docs/req/REQ-2026-05-02-root.md", "# REQ: Root\n");

  // The REQ's agent folder names the namespace.
  RunResult r = p.Run({"roadmap", "new", "--from-req", "docs/req/alice/REQ-2026-05-02-cart.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string cart = "docs/roadmaps/alice/backlog/ROADMAP-" + date + "-cart.md";
  EXPECT_TRUE(p.Read(cart).starts_with(
      Head("Cart", date, "docs/req/alice/REQ-2026-05-02-cart.md", "alice")));

  // Directly in req_dir with two agents: the namespace error.
  r = p.Run({"roadmap", "new", "--from-req", "docs/req/REQ-2026-05-02-root.md"});
  // A REQ at the top of the REQ folder names no agent, and with two agents configured none can be
  // chosen for it.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: by_agent project has multiple agent namespaces (alice, bob): use --agent to "
            "specify one\n");

  // The same file name in another namespace: a notice, or an error with
  // --force; in several namespaces a notice listing them.
  r = p.Run({"roadmap", "new", "Cart", "--agent", "bob"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("roadmap ROADMAP-" + date + "-cart.md já existe em " + cart +
                                " (agente alice) — nada criado em namespace bob; mova o existente "
                                "ou use o agente correto\n"))
      << r.err;
  r = p.Run({"roadmap", "new", "Cart", "--agent", "bob", "--force"});
  // --force does not create a duplicate across namespaces either; it exits 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: roadmap ROADMAP-" + date + "-cart.md já existe em " + cart +
                       " (agente alice) — --force não cria duplicata em namespace diferente; mova "
                       "ou apague o existente primeiro\n");
  // A flat copy of the same name, outside any agent folder, makes two matches. The notice lists
  // each with its agent, the flat one as (flat).
  p.Write("docs/roadmaps/wip/ROADMAP-" + date + "-cart.md", "flat\n");
  r = p.Run({"roadmap", "new", "Cart", "--agent", "bob"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "roadmap ROADMAP-" + date +
                       "-cart.md encontrada em múltiplos namespaces — nada criado: " + cart +
                       " (agente alice); docs/roadmaps/wip/ROADMAP-" + date +
                       "-cart.md (agente (flat))\n");
  EXPECT_FALSE(p.Exists("docs/roadmaps/bob/backlog/ROADMAP-" + date + "-cart.md"));

  // An agent name holding a slash or .. names more than one folder, so it is rejected.
  r = p.Run({"roadmap", "new", "Cart", "--agent", "../alice"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: invalid agent namespace \"../alice\": it names one folder and may not hold "
            "\"/\", \"\\\" or \"..\"\n");
}

TEST(RoadmapNew, ExistingRoadmapOfAnotherREQ) {
  TempProject p;
  const std::string date = Today();
  const std::string name = "ROADMAP-" + date + "-pay.md";
  // A roadmap of this name already exists, and its req points at a different REQ.
  p.Write("docs/roadmaps/backlog/" + name, "---\nreq: \"docs/req/REQ-other.md\"\n---\n");
  p.Write("docs/req/REQ-mine.md", "---\nroadmap: \"\"\n---\n");
  RunResult r = p.Run({"roadmap", "new", "Pay", "--req", "docs/req/REQ-mine.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The existing file is not overwritten. Since it belongs to another REQ, the link from REQ-mine
  // is refused too, and the exit stays 0.
  EXPECT_EQ(r.err, "roadmap " + name + " já existe em docs/roadmaps/backlog/" + name +
                       " (criada por `vorlane req new`?) — nada sobrescrito; use --force para "
                       "recriar\nvorlane roadmap new: " +
                       name +
                       " already belongs to docs/req/REQ-other.md — link to REQ-mine.md "
                       "not created\n");
  EXPECT_EQ(p.Read("docs/req/REQ-mine.md"), "---\nroadmap: \"\"\n---\n");

  // A free roadmap is linked both ways.
  p.Write("docs/roadmaps/backlog/" + name, "---\nreq: \"\"\n---\nREQ: \n");
  // An existing roadmap with an empty req is adopted rather than recreated. The REQ gets the
  // roadmap's path, and the roadmap gets the REQ's path in both its frontmatter and its REQ
  // marker.
  r = p.Run({"roadmap", "new", "Pay", "--req", "docs/req/REQ-mine.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ linked REQ-mine.md → docs/roadmaps/backlog/" + name + "\n✓ linked " + name +
                       " → docs/req/REQ-mine.md\n");
  EXPECT_EQ(p.Read("docs/roadmaps/backlog/" + name),
            "---\nreq: \"docs/req/REQ-mine.md\"\n---\nREQ: docs/req/REQ-mine.md\n");
  EXPECT_EQ(p.Read("docs/req/REQ-mine.md"),
            "---\nroadmap: \"docs/roadmaps/backlog/" + name + "\"\n---\n");
}

TEST(RoadmapNew, PickerOnARealTerminal) {
  // The picker needs a real terminal, driven here through tmux; without tmux the test is skipped.
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  TempProject p;
  const std::string date = Today();
  p.Write("docs/req/REQ-2026-05-01-first.md", "---\nroadmap: \"\"\n---\n");
  p.Write("docs/req/REQ-2026-05-02-second.md", "---\nroadmap: \"\"\n---\n");
  // A title is given, but REQ files exist and the command runs on a terminal, so it asks which REQ
  // to link.
  TmuxSession t(p, VorlaneOnTerminal({"roadmap", "new", "Chosen"}));
  ASSERT_TRUE(t.WaitFor("Select a REQ to link this roadmap to:"));
  // Waiting for the second entry makes sure the list is drawn before keys are sent.
  ASSERT_TRUE(t.WaitFor("REQ-2026-05-02-second.md"));
  // Down moves from the first REQ to the second, and Enter picks it.
  t.Keys({"Down"});
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("[exit 0]"));
  const std::string path = "docs/roadmaps/backlog/ROADMAP-" + date + "-chosen.md";
  // The command's stdout is read back from out.txt in the project.
  EXPECT_EQ(p.Read("out.txt"),
            "✓ created " + path + "\n✓ linked REQ-2026-05-02-second.md → " + path + "\n");
  EXPECT_TRUE(
      p.Read(path).starts_with(Head("Chosen", date, "docs/req/REQ-2026-05-02-second.md", "")));
  // The REQ that was not picked is left as it was.
  EXPECT_EQ(p.Read("docs/req/REQ-2026-05-01-first.md"), "---\nroadmap: \"\"\n---\n");

  // Aborted: nothing written.
  TempProject q;
  q.Write("docs/req/REQ-2026-05-01-first.md", "x\n");
  TmuxSession aborted(q, VorlaneOnTerminal({"roadmap", "new", "Chosen"}));
  ASSERT_TRUE(aborted.WaitFor("Select a REQ to link this roadmap to:"));
  // Ctrl-C aborts the picker. The run exits 1 having printed and written nothing, not even the
  // roadmaps folder.
  aborted.Keys({"C-c"});
  ASSERT_TRUE(aborted.WaitFor("[exit 1]"));
  EXPECT_EQ(q.Read("out.txt"), "");
  EXPECT_FALSE(q.Exists("docs/roadmaps"));
}

}  // namespace
}  // namespace vorlane::testing
