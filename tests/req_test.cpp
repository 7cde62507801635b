// `vorlane req new`, `req list` and `req move` end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace vorlane::testing {
namespace {

// Runs the req subcommands in temporary projects and compares exact stdout, stderr, exit status
// and file contents. NewREQ rebuilds the template a non-interactive `req new` writes for a title,
// date and roadmap path, so tests can compare whole files. The new tests cover names built from
// today's date and the slugged title, the derived or reused roadmap and refusals that write
// nothing. The list test covers status lookup and column padding, and the move tests cover
// state-folder moves, in-place status edits, the transition log and the roadmap's back reference.
std::string NewREQ(const std::string& title, const std::string& date, const std::string& roadmap) {
  return "---\nstatus: Open\ndate: " + date + "\nauthor: \"\"\nadr: \"\"\nroadmap: \"" + roadmap +
         "\"\n---\n\n# REQ: " + title + "\n\n> Date: " + date +
         " | Status: Open\n| Linear Issue: \n| Jira Issue: \n\n"
         "## Motivation\n<!-- Why is this requirement needed? What problem does it solve? -->\n\n"
         "## Acceptance Criteria\n- [ ]\n- [ ]\n\n"
         "## Linked ADR\n<!-- Reference the ADR that governs this requirement -->\nADR: \n\n"
         "## Blocked by ADRs\n<!-- none -->\n\n"
         "## Linked Roadmap\n<!-- Reference the roadmap that implements this requirement -->\n"
         "Roadmap: " +
         roadmap + "\n";
}

TEST(ReqNew, WritesTheREQAndDerivesItsRoadmap) {
  TempProject p;
  // Today() fixes the date part of every expected path; the title Login Social becomes the slug
  // login-social.
  const std::string date = Today();
  const std::string req = "docs/req/REQ-" + date + "-login-social.md";
  const std::string roadmap = "docs/roadmaps/backlog/ROADMAP-" + date + "-login-social.md";
  RunResult r = p.Run({"req", "new", "Login Social"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "created " + req + "\n✓ created " + roadmap + "\n✓ linked REQ-" + date +
                       "-login-social.md → " + roadmap + "\n");
  EXPECT_EQ(p.Read(req), NewREQ("Login Social", date, roadmap));
  const std::string rm = p.Read(roadmap);
  // The roadmap starts in backlog, with a frontmatter req field holding the REQ's path and an
  // empty squad.
  EXPECT_TRUE(rm.starts_with("---\nstatus: backlog\ndate: " + date + "\nreq: \"" + req +
                             "\"\nsquad: \"\"\n---\n\n# Roadmap: Login Social\n"))
      << rm;
  EXPECT_NE(
      rm.find("<!-- Derived from REQ: REQ-" + date + "-login-social.md -->\nREQ: " + req + "\n\n"),
      std::string::npos);
  // The REQ's two empty checkboxes give no ML stub.
  EXPECT_TRUE(
      rm.ends_with("## Wave 1 — Implementation (derived from REQ criteria)\n"
                   "> Dependencies: none\n"));

  // The same title the same day: the REQ is never truncated, and nothing
  // else happens.
  p.Write(req, "edited\n");
  // Different letter case still slugs to the same name; the refusal prints nothing on stdout.
  r = p.Run({"req", "new", "login social"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: REQ \"" + req + "\" já existe — não sobrescrita\n");
  EXPECT_EQ(p.Read(req), "edited\n");

  r = p.Run({"req", "new"});
  EXPECT_EQ(r.status, 1);
  // Only the first line of the error is pinned.
  EXPECT_TRUE(r.err.starts_with("Error: accepts 1 arg(s), received 0\n")) << r.err;
}

TEST(ReqNew, NoRoadmapAndExistingRoadmap) {
  TempProject p;
  const std::string date = Today();
  // With --no-roadmap, the REQ's roadmap field and Roadmap line are empty, and the output gives
  // the command to link one later.
  RunResult r = p.Run({"req", "new", "Busca", "--no-roadmap"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string req = "docs/req/REQ-" + date + "-busca.md";
  EXPECT_EQ(r.out, "created " + req + "\n\n--no-roadmap: REQ-" + date +
                       "-busca.md has no roadmap yet. Link one with:\n"
                       "  vorlane roadmap new --from-req " +
                       req + "\n");
  EXPECT_FALSE(p.Exists("docs/roadmaps"));
  EXPECT_EQ(p.Read(req), NewREQ("Busca", date, ""));

  // A roadmap that already names a REQ of that file name is linked, not
  // recreated.
  const std::string existing = "docs/roadmaps/wip/ROADMAP-2026-01-01-search.md";
  // The req path here is in another folder but ends in the file name the next REQ gets, and the
  // roadmap sits in wip/, so the match is by file name.
  p.Write(existing, "---\nreq: \"old/REQ-" + date + "-filtro.md\"\n---\nREQ: old/REQ-" + date +
                        "-filtro.md\n");
  r = p.Run({"req", "new", "Filtro"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string req2 = "docs/req/REQ-" + date + "-filtro.md";
  EXPECT_EQ(r.out, "created " + req2 + "\nroadmap already linked to this REQ: " + existing +
                       " (not recreated)\n✓ linked REQ-" + date + "-filtro.md → " + existing +
                       "\n");
  EXPECT_EQ(p.Read(req2), NewREQ("Filtro", date, existing));
  // Reusing the roadmap means no backlog folder is made for a new one.
  EXPECT_FALSE(p.Exists("docs/roadmaps/backlog"));
}

TEST(ReqNew, AgentNamespaces) {
  TempProject p;
  const std::string date = Today();
  // Two agents under by_agent namespacing: without --agent the run cannot pick a folder.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice, bob]\n");
  RunResult r = p.Run({"req", "new", "Painel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: by_agent project has multiple agent namespaces (alice, bob): use --agent to "
            "specify one\n");
  // The refusal comes before any write, so not even docs/ exists.
  EXPECT_FALSE(p.Exists("docs"));

  r = p.Run({"req", "new", "Painel", "--agent", "bob"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string req = "docs/req/bob/REQ-" + date + "-painel.md";
  // The agent folder sits directly under docs/req and docs/roadmaps, with the state folder below
  // it for the roadmap; the agent is also written as the roadmap's squad.
  const std::string roadmap = "docs/roadmaps/bob/backlog/ROADMAP-" + date + "-painel.md";
  EXPECT_EQ(r.out, "created " + req + "\n✓ created " + roadmap + "\n✓ linked REQ-" + date +
                       "-painel.md → " + roadmap + "\n");
  EXPECT_NE(p.Read(roadmap).find("\nsquad: \"bob\"\n"), std::string::npos);

  // The agent is one folder name: anything that could climb or nest is
  // refused before anything is written.
  for (std::string bad : {"../x", "a/b", "a\\b", ".."}) {
    r = p.Run({"req", "new", "Fuga", "--agent", bad});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_TRUE(r.err.starts_with("Error: invalid agent namespace ")) << r.err;
  }
  // None of the folders the refused values would have produced exist afterwards.
  EXPECT_FALSE(p.Exists("docs/req/x"));
  EXPECT_FALSE(p.Exists("docs/x"));
  EXPECT_FALSE(p.Exists("docs/req/a"));
}

TEST(ReqList, NamesAndStatuses) {
  TempProject p;
  RunResult r = p.Run({"req", "list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "No REQs found in docs/req\n");

  // Frontmatter Status, here with a capital S and quotes, wins over the header's Open.
  p.Write("docs/req/REQ-2026-01-01-a.md", "---\nStatus: \"blocked\"\n---\n> x | Status: Open\n");
  // In a subfolder and with only a header Status, still listed, as wip.
  p.Write("docs/req/wip/REQ-2026-01-02-b.md", "> Date: d | Status: wip | Blocked by ADRs: 1\n");
  // No status anywhere gives unknown; the name is 78 characters, longer than the column.
  p.Write("docs/req/REQ-2026-01-03-" + std::string(60, 'c') + ".md", "nothing\n");
  // Extra arguments are accepted and ignored.
  r = p.Run({"req", "list", "extra", "args"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Names are padded to 60 characters (19 + 41 spaces here), then one space and the status; the
  // longer name gets only the single space. Both top-level files come before the one in wip/,
  // which fits ordering by path rather than by file name.
  EXPECT_EQ(r.out, "REQ-2026-01-01-a.md" + std::string(41, ' ') + " blocked\n" + "REQ-2026-01-03-" +
                       std::string(60, 'c') + ".md unknown\n" + "REQ-2026-01-02-b.md" +
                       std::string(41, ' ') + " wip\n");
}

TEST(ReqMove, BetweenStateFoldersWithLogAndRoadmap) {
  TempProject p;
  p.GitInit();
  const std::string name = "REQ-2026-05-02-login-social.md";
  const std::string roadmap = "docs/roadmaps/wip/ROADMAP-2026-05-02-login-social.md";
  // Written with CRLF endings and a quoted status in state folder backlog; the rewrite comes back
  // with LF endings and the quotes kept.
  p.Write("docs/req/backlog/" + name,
          "---\r\nstatus: \"backlog\"\r\nroadmap: \"" + roadmap +
              "\"\r\n---\r\n\r\n# REQ: Login\r\n\r\n> Date: 2026-05-02 | Status: backlog | "
              "Blocked by ADRs: 1\r\n");
  // The roadmap names the REQ's path in its frontmatter and in two REQ: lines, so the test can see
  // which of them the sync touches.
  p.Write(roadmap, "---\nreq: \"docs/req/backlog/" + name +
                       "\"\n---\n\n## Context\nREQ: docs/req/backlog/" + name +
                       "\nREQ: docs/req/backlog/" + name + "\n");
  // login matches the only REQ by substring, and wip is a state folder name, so the file moves.
  RunResult r = p.Run({"req", "move", "login", "wip"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "✓ moved " + name +
                " → docs/req/wip\n✓ synced ROADMAP-2026-05-02-login-social.md → docs/req/wip/" +
                name + "\n");
  EXPECT_FALSE(p.Exists("docs/req/backlog/" + name));
  // Both the frontmatter status and the header Status take the new state.
  EXPECT_EQ(p.Read("docs/req/wip/" + name),
            "---\nstatus: \"wip\"\nroadmap: \"" + roadmap +
                "\"\n---\n\n# REQ: Login\n\n> Date: 2026-05-02 | Status: wip | Blocked by ADRs: "
                "1\n");
  // Only the first "REQ:" line of the roadmap follows.
  EXPECT_EQ(p.Read(roadmap), "---\nreq: \"docs/req/wip/" + name +
                                 "\"\n---\n\n## Context\nREQ: docs/req/wip/" + name +
                                 "\nREQ: docs/req/backlog/" + name + "\n");
  const std::string log = p.Read("docs/req/.vorlane-log");
  EXPECT_EQ(log.substr(0, 11), Today() + " ");
  // The first 16 characters are the date and time; the rest is the name padded to 50 (30 + 20
  // spaces), the transition, the zone and the git email in parentheses.
  EXPECT_EQ(log.substr(16),
            "  " + name + std::string(20, ' ') + "  backlog → wip  +0000  (dev@example.com)\n");

  // Capitalised states are no states in a state folder; the status already
  // there is no change.
  r = p.Run({"req", "move", "login", "Done"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: invalid state \"Done\" — valid states: backlog, analyzing, wip, blocked, done, "
            "abandoned\n");
  // Moving to the state it already has gives the same message as a REQ with no status line.
  r = p.Run({"req", "move", "login", "wip"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: REQ \"" + name + "\" has no frontmatter status/header Status to update\n");

  // The roadmap it names is gone: the move still succeeds.
  std::filesystem::remove(p.Path(roadmap));
  // The move completes with status 0 and reports the missing roadmap on stderr.
  r = p.Run({"req", "move", "login", "done"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "vorlane req move: roadmap \"ROADMAP-2026-05-02-login-social.md\" not found — "
            "req: reference not updated\n");
  EXPECT_TRUE(p.Exists("docs/req/done/" + name));
}

TEST(ReqMove, InPlaceAndRefusals) {
  TempProject p;
  // Both files lie directly in docs/req, outside any state folder, so a move there only edits the
  // status and accepts any text, capitalised or not.
  p.Write("docs/req/REQ-2026-05-02-a.md",
          "---\nstatus: 'Open'\n---\n# REQ: a\n> x | Status: Open\n");
  // b's frontmatter has no status and its "| Status:" line is not taken as the header, so it
  // cannot be updated.
  p.Write("docs/req/REQ-2026-05-02-b.md", "---\ndate: d\n---\n## S\n| Status: Open\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"req", "move", "05-02-a", "Done"}, 0, "✓ updated REQ-2026-05-02-a.md status → Done\n", ""},
      {{"req", "move", "05-02-a", " "}, 1, "", "Error: status is required\n"},
      {{"req", "move", "05-02-a", "done\nstatus: evil"},
       1,
       "",
       "Error: status must be a single line: newline and carriage return are not allowed\n"},
      {{"req", "move", "05-02-a", "x\r"},
       1,
       "",
       "Error: status must be a single line: newline and carriage return are not allowed\n"},
      {{"req", "move", "05-02-b", "wip"},
       1,
       "",
       "Error: REQ \"REQ-2026-05-02-b.md\" has no frontmatter status/header Status to update\n"},
      {{"req", "move", "REQ", "wip"},
       1,
       "",
       "Error: multiple REQs match \"REQ\" — be more specific:\n  docs/req/REQ-2026-05-02-a.md\n"
       "  docs/req/REQ-2026-05-02-b.md\n"},
      {{"req", "move", "zzz", "wip"}, 1, "", "Error: REQ \"zzz\" not found in docs/req\n"},
  };
  // The cases run in order on the same two files, so the later refusals on a see the Done written
  // by the first case and must leave it.
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    // c.args[3] is the status argument, the part that differs between cases.
    EXPECT_EQ(r.status, c.status) << c.args[3];
    EXPECT_EQ(r.out, c.out) << c.args[3];
    EXPECT_EQ(r.err, c.err) << c.args[3];
  }
  // In place: the single quotes go, the file stays, no log line.
  EXPECT_EQ(p.Read("docs/req/REQ-2026-05-02-a.md"),
            "---\nstatus: Done\n---\n# REQ: a\n> x | Status: Done\n");
  // In-place updates write no log, so the file was never created.
  EXPECT_FALSE(p.Exists("docs/req/.vorlane-log"));
}

TEST(ReqMove, AgentStateFolderAndUnwritableLog) {
  TempProject p;
  // A single agent, so req move finds REQs under its folder without --agent.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice]\n");
  std::string c20;
  // ç is two bytes in UTF-8, so the name's byte length and code-point length differ, and the log
  // padding counts code points.
  for (int i = 0; i < 20; ++i) c20 += "ç";
  const std::string name = "REQ-2026-05-02-" + c20 + ".md";
  p.Write("docs/req/alice/analyzing/" + name, "---\nstatus: analyzing\n---\n");
  // TZ=BRT3 is a POSIX zone three hours west of UTC, so the log's zone reads -0300.
  RunResult r = p.Run({"req", "move", "çççç", "blocked"}, {{{"TZ", "BRT3"}}, "", {}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ moved " + name + " → docs/req/alice/blocked\n");
  // Only the status line changes; the file goes from analyzing to blocked inside the agent's
  // folder.
  EXPECT_EQ(p.Read("docs/req/alice/blocked/" + name), "---\nstatus: blocked\n---\n");
  // No git identity here: the line ends after the zone. The item is 44
  // code points (64 bytes) long and padded to 50 code points.
  const std::string log = p.Read("docs/req/.vorlane-log");
  EXPECT_EQ(log.substr(16), "  alice/" + name + "      " + "  analyzing → blocked  -0300\n");

  // A log that cannot be written leaves the move done and says so.
  std::filesystem::remove(p.Path("docs/req/.vorlane-log"));
  // A directory at the log's path makes the append fail, while the move itself goes ahead.
  std::filesystem::create_directory(p.Path("docs/req/.vorlane-log"));
  r = p.Run({"req", "move", "çççç", "wip"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ moved " + name + " → docs/req/alice/wip\n");
  EXPECT_TRUE(r.err.starts_with("vorlane req move: transition log not written: ")) << r.err;
  EXPECT_TRUE(p.Exists("docs/req/alice/wip/" + name));
}

}  // namespace
}  // namespace vorlane::testing
