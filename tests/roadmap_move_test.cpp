// `vorlane roadmap move` end to end: the move, the status rewrite, the
// transition log, the REQs kept in step and the refusal of an unready done.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace vorlane::testing {
namespace {

constexpr const char* kName = "ROADMAP-2026-05-02-login.md";

// One backlog roadmap and three REQs cover the full move. REQ-a names the old path three times
// with CRLF endings, REQ-b names a different roadmap, and REQ-c sits in a subfolder and names the
// right file under a wrong folder.
TEST(RoadmapMove, MovesRewritesLogsAndSyncsREQs) {
  TempProject p;
  p.GitInit();
  const std::string from = std::string("docs/roadmaps/backlog/") + kName;
  const std::string to = std::string("docs/roadmaps/wip/") + kName;
  p.Write(from,
          "---\nstatus: \"backlog\"\nreq: \"docs/req/REQ-a.md\"\n---\n\n# Roadmap: Login\n\n"
          "> Created: 2026-05-02 | Status: backlog | Owner: x\n\n## Context\n"
          "| Status: untouched\n");
  p.Write("docs/req/REQ-a.md", "---\r\nroadmap: \"" + from + "\"\r\n---\r\nRoadmap: `" + from +
                                   "`\r\nRoadmap: " + from + "\r\n");
  p.Write("docs/req/REQ-b.md", "---\nroadmap: docs/roadmaps/backlog/OTHER.md\n---\n");
  p.Write("docs/req/backlog/REQ-c.md", "---\nroadmap: 'old/" + std::string(kName) + "'\n---\n");

  // The query login is only part of the file name; it resolves to kName in backlog.
  RunResult r = p.Run({"roadmap", "move", "login", "wip"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Only REQs that were rewritten get a synced line, so REQ-b has none; REQ-a is listed before
  // REQ-c.
  EXPECT_EQ(r.out, std::string("✓ moved ") + kName + " → docs/roadmaps/wip\n✓ synced REQ-a.md → " +
                       to + "\n✓ synced REQ-c.md → " + to + "\n");
  EXPECT_FALSE(p.Exists(from));
  // The frontmatter status, which keeps its quotes, and the Status field of the blockquote header
  // both change. A Status in a table row under Context does not.
  EXPECT_EQ(p.Read(to),
            "---\nstatus: \"wip\"\nreq: \"docs/req/REQ-a.md\"\n---\n\n# Roadmap: Login\n\n"
            "> Created: 2026-05-02 | Status: wip | Owner: x\n\n## Context\n| Status: untouched\n");
  // All three mentions are rewritten, and the CRLF endings come back as plain newlines.
  EXPECT_EQ(p.Read("docs/req/REQ-a.md"),
            "---\nroadmap: \"" + to + "\"\n---\nRoadmap: `" + to + "`\nRoadmap: " + to + "\n");
  EXPECT_EQ(p.Read("docs/req/REQ-b.md"), "---\nroadmap: docs/roadmaps/backlog/OTHER.md\n---\n");
  // REQ-c is matched by file name, whatever folder its path named, and its single quotes are kept.
  EXPECT_EQ(p.Read("docs/req/backlog/REQ-c.md"), "---\nroadmap: '" + to + "'\n---\n");
  std::string log = p.Read("docs/roadmaps/.vorlane-log");
  // The line opens with today's date and a space. From offset 16 on it no longer varies with the
  // clock, so the rest is compared whole.
  EXPECT_EQ(log.substr(0, 11), Today() + " ");
  // The item is padded to 50 columns: the 27 characters of kName plus 23 spaces. Then come two
  // spaces, the from and to states, the zone and the git identity.
  EXPECT_EQ(log.substr(16), std::string("  ") + kName + std::string(23, ' ') +
                                "  backlog → wip  +0000  (dev@example.com)\n");

  // Onto itself: the move line and a log line, nothing to sync.
  r = p.Run({"roadmap", "move", kName, "wip"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Moving to the state the roadmap is already in still counts as a move and logs wip → wip. No
  // REQ is synced because the path has not changed.
  EXPECT_EQ(r.out, std::string("✓ moved ") + kName + " → docs/roadmaps/wip\n");
  log = p.Read("docs/roadmaps/.vorlane-log");
  EXPECT_TRUE(log.ends_with("  wip → wip  +0000  (dev@example.com)\n")) << log;

  // Refused before anything changes, and no log line.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"roadmap", "move", "login", "Done"},
       "Error: invalid state \"Done\" — valid states: backlog, analyzing, wip, blocked, done, "
       "abandoned\n"},
      {{"roadmap", "move", "nothing", "done"},
       "Error: roadmap \"nothing\" not found in any state directory\n"},
      {{"roadmap", "move", "login"}, "Error: accepts 2 arg(s), received 1\n"},
  };
  // Each refusal exits 1. Only the prefix is compared, since more text may follow the error line.
  for (const Case& c : cases) {
    r = p.Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
  }
  // The log still equals its copy from before the refusals, so none of them appended a line.
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log"), log);
}

// The readiness check for done counts two kinds of blocker. One is a missing Wave 0 heading,
// required only for roadmaps dated on or after the cut-off. The other is any ML without a finished
// status.
TEST(RoadmapMove, DoneOnlyWhenReady) {
  TempProject p;
  const std::string path = std::string("docs/roadmaps/wip/") + kName;
  auto roadmap = [](const std::string& date, const std::string& status) {
    return "---\nstatus: wip\ndate: " + date + "\n---\n\n## Wave 1 — core\n\n### ML-1A — a\n" +
           "**Status:** " + status + "\n\n### ML-1B — b\n**Actions:**\n";
  };
  p.Write(path, roadmap("2026-10-01", "⬜ Pendente"));
  RunResult r = p.Run({"roadmap", "move", "login", "done"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("Error: cannot move \"") + kName +
                       "\" to done: 3 blocker(s):\n"
                       "  missing ## Wave 0 heading (AC7-bis, ADR-2026-09-18 decision 8)\n"
                       "  ML-1A (line 8)\n"
                       "  ML-1B (no **Status:** line) (line 11)\n");
  // A refused move leaves the file where it was, creates no done folder and writes no log.
  EXPECT_TRUE(p.Exists(path));
  EXPECT_FALSE(p.Exists("docs/roadmaps/done"));
  EXPECT_FALSE(p.Exists("docs/roadmaps/.vorlane-log"));

  // Older than the Wave 0 rule: said, and not counted.
  p.Write(path, roadmap("2026-01-15", "⬜ Pendente"));
  r = p.Run({"roadmap", "move", "login", "done"});
  EXPECT_EQ(r.status, 1);
  // With the older date the exemption is printed on stdout, and the blocker count drops from 3 to
  // 2.
  EXPECT_EQ(r.out,
            "Wave 0 not required: roadmap dated 2026-01-15, before 2026-09-18 (ADR-2026-09-18 "
            "decision 8)\n");
  EXPECT_TRUE(r.err.starts_with(std::string("Error: cannot move \"") + kName +
                                "\" to done: 2 blocker(s):\n  ML-1A (line 8)\n"))
      << r.err;

  // Every ML finished: the move goes through.
  p.Write(path, roadmap("2026-01-15", "✅ Concluído") + "**Status:** 🚫\n");
  // The appended Status line gives ML-1B a status. With ML-1A finished as well, nothing blocks the
  // move.
  r = p.Run({"roadmap", "move", "login", "done"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("Wave 0 not required: roadmap dated 2026-01-15, before 2026-09-18 "
                               "(ADR-2026-09-18 decision 8)\n✓ moved ") +
                       kName + " → docs/roadmaps/done\n");
  EXPECT_TRUE(
      p.Read(std::string("docs/roadmaps/done/") + kName).starts_with("---\nstatus: done\n"));
}

TEST(RoadmapMove, AgentNamespaceZoneAndUnwritableLog) {
  TempProject p;
  // Under by_agent namespacing, roadmaps live in an agent folder, and the log item carries that
  // folder as a prefix.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice]\n");
  // A long name with multi-byte letters and no frontmatter.
  const std::string name = "ROADMAP-2026-05-02-migração-de-dados-" + std::string(20, 'x') + ".md";
  p.Write("docs/roadmaps/alice/backlog/" + name, "# Roadmap\n> Status: backlog\n");
  // BRT3 is a POSIX TZ value three hours west of UTC, which is why this log line ends in -0300 and
  // the others in +0000.
  RunResult r = p.Run({"roadmap", "move", "migração", "analyzing"}, {{{"TZ", "BRT3"}}, "", {}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ moved " + name + " → docs/roadmaps/alice/analyzing\n");
  // The content, its Status line included, is left exactly as it was.
  EXPECT_EQ(p.Read("docs/roadmaps/alice/analyzing/" + name), "# Roadmap\n> Status: backlog\n");
  // No git identity: the line ends after the zone; the long item is
  // written whole, then the separator.
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log").substr(16),
            "  alice/" + name + "  backlog → analyzing  -0300\n");

  // A short multi-byte item is padded by code points, not bytes.
  const std::string short_name = "ROADMAP-çãõ.md";
  p.Write("docs/roadmaps/alice/wip/" + short_name, "x\n");
  // Removing the log makes the next move write it anew, so substr(16) again starts on its only
  // line.
  std::filesystem::remove(p.Path("docs/roadmaps/.vorlane-log"));
  r = p.Run({"roadmap", "move", "çãõ", "blocked"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read("docs/roadmaps/.vorlane-log").substr(16),
            "  alice/" + short_name + std::string(30, ' ') + "  wip → blocked  +0000\n");

  // A log that cannot be written: the move is done and that is said.
  std::filesystem::remove(p.Path("docs/roadmaps/.vorlane-log"));
  // A directory at the log's path makes the log unwritable while leaving the move itself free to
  // succeed.
  std::filesystem::create_directory(p.Path("docs/roadmaps/.vorlane-log"));
  r = p.Run({"roadmap", "move", "çãõ", "wip"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ moved " + short_name + " → docs/roadmaps/alice/wip\n");
  EXPECT_TRUE(r.err.starts_with("vorlane roadmap move: transition log not written: ")) << r.err;
  EXPECT_TRUE(p.Exists("docs/roadmaps/alice/wip/" + short_name));
}

}  // namespace
}  // namespace vorlane::testing
