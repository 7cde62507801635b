// The REQ ↔ roadmap references end to end: filled when a roadmap is
// created, never overwritten when they name another document, repaired,
// and kept in step when either document moves.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace vorlane::testing {
namespace {

TEST(Links, FollowTheRoadmapThroughItsMoves) {
  TempProject p;
  const std::string date = Today();
  const std::string req = "docs/req/REQ-" + date + "-export.md";
  const std::string backlog = "docs/roadmaps/backlog/ROADMAP-" + date + "-export.md";
  const std::string wip = "docs/roadmaps/wip/ROADMAP-" + date + "-export.md";
  RunResult r = p.Run({"req", "new", "Export"});
  ASSERT_EQ(r.status, 0) << r.err;
  // "✓ linked" once: the REQ's quoted empty value keeps its quotes, the
  // body line gets the bare path.
  EXPECT_EQ(r.out, "created " + req + "\n✓ created " + backlog + "\n✓ linked REQ-" + date +
                       "-export.md → " + backlog + "\n");
  std::string text = p.Read(req);
  EXPECT_NE(text.find("\nroadmap: \"" + backlog + "\"\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nRoadmap: " + backlog + "\n")) << text;

  // Two more REQs name the roadmap: one in a state folder whose file name
  // sorts first (REQs are synced in file-name order, not path order), and
  // one whose frontmatter already names the new path, which is skipped
  // whole, its stale body line included.
  const std::string first = "docs/req/wip/REQ-0-first.md";
  const std::string firstText = "---\nroadmap: " + backlog + "\n---\nRoadmap: `" + backlog + "`\n";
  p.Write(first, firstText);
  const std::string current = "docs/req/REQ-zz-current.md";
  const std::string currentText = "---\nroadmap: \"" + wip + "\"\n---\nRoadmap: " + backlog + "\n";
  p.Write(current, currentText);

  r = p.Run({"roadmap", "move", "export", "wip"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ moved ROADMAP-" + date + "-export.md → docs/roadmaps/wip\n" +
                       "✓ synced REQ-0-first.md → " + wip + "\n✓ synced REQ-" + date +
                       "-export.md → " + wip + "\n");
  text = p.Read(req);
  EXPECT_NE(text.find("\nroadmap: \"" + wip + "\"\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nRoadmap: " + wip + "\n")) << text;
  EXPECT_EQ(p.Read(first), "---\nroadmap: " + wip + "\n---\nRoadmap: `" + wip + "`\n");
  EXPECT_EQ(p.Read(current), currentText);

  // `req new` of a title whose REQ another roadmap already names reuses it.
  p.Write("docs/roadmaps/blocked/ROADMAP-2026-01-01-legacy.md",
          "---\nreq: \"docs/req/REQ-" + date + "-legacy.md\"\n---\n");
  r = p.Run({"req", "new", "Legacy"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("roadmap already linked to this REQ: "
                       "docs/roadmaps/blocked/ROADMAP-2026-01-01-legacy.md (not recreated)\n"),
            std::string::npos)
      << r.out;
  // Two roadmaps naming the same REQ file: none is chosen, a new one is made.
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-02-twin.md",
          "---\nreq: other/REQ-" + date + "-twin.md\n---\n");
  p.Write("docs/roadmaps/done/ROADMAP-2026-01-03-twin.md",
          "---\nreq: old/REQ-" + date + "-twin.md\n---\n");
  r = p.Run({"req", "new", "Twin"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("✓ created docs/roadmaps/backlog/ROADMAP-" + date + "-twin.md\n"),
            std::string::npos)
      << r.out;
}

TEST(Links, BacklinkRules) {
  TempProject p;
  const std::string date = Today();
  struct Case {
    std::string title;
    std::string req;    // the REQ text before
    std::string after;  // the REQ text after ("" = path of the roadmap filled in)
    std::string out;    // extra line after "✓ created"
    std::string err;
  };
  auto roadmapOf = [&](const std::string& title) {
    return "docs/roadmaps/backlog/ROADMAP-" + date + "-" + title + ".md";
  };
  Case cases[] = {
      {"tbd", "---\nroadmap: TBD\n---\nRoadmap: <!-- soon -->\n",
       "---\nroadmap: " + roadmapOf("tbd") + "\n---\nRoadmap: " + roadmapOf("tbd") + "\n",
       "✓ linked REQ-tbd.md → " + roadmapOf("tbd") + "\n", ""},
      {"words", "---\nroadmap: \"\"\n---\nRoadmap: see the board\n",
       "---\nroadmap: \"" + roadmapOf("words") + "\"\n---\nRoadmap: see the board\n",
       "✓ linked REQ-words.md → " + roadmapOf("words") + "\n", ""},
      {"taken", "---\nroadmap: docs/roadmaps/wip/OTHER.md\n---\nRoadmap: \n",
       "---\nroadmap: docs/roadmaps/wip/OTHER.md\n---\nRoadmap: \n", "",
       "vorlane roadmap new: REQ-taken.md already links roadmap "
       "\"docs/roadmaps/wip/OTHER.md\" — backlink not overwritten\n"},
      {"bare", "# REQ: bare\nRoadmap: \n", "# REQ: bare\nRoadmap: \n", "", ""},
  };
  for (const Case& c : cases) {
    const std::string reqPath = "docs/req/REQ-" + c.title + ".md";
    p.Write(reqPath, c.req);
    RunResult r = p.Run({"roadmap", "new", c.title, "--req", reqPath});
    EXPECT_EQ(r.status, 0) << c.title << r.err;
    EXPECT_EQ(r.out, "✓ created " + roadmapOf(c.title) + "\n" + c.out) << c.title;
    EXPECT_EQ(r.err, c.err) << c.title;
    EXPECT_EQ(p.Read(reqPath), c.after) << c.title;
  }

  RunResult r = p.Run({"roadmap", "new", "ghost", "--req", "docs/req/REQ-ghost.md"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("vorlane roadmap new: skipped REQ backlink for REQ-ghost.md: "))
      << r.err;
}

TEST(Links, RepairAnEmptyReq) {
  TempProject p;
  const std::string date = Today();
  const std::string name = "ROADMAP-" + date + "-orphan.md";
  const std::string path = "docs/roadmaps/backlog/" + name;
  p.Write(path, "---\nreq: \"\"\n---\nREQ: –\n");
  p.Write("docs/req/REQ-one.md", "---\nroadmap: \"old/" + name + "\"\n---\n");
  RunResult r = p.Run({"roadmap", "new", "Orphan"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ repaired req: in " + name + " → docs/req/REQ-one.md\n");
  EXPECT_EQ(p.Read(path), "---\nreq: \"docs/req/REQ-one.md\"\n---\nREQ: docs/req/REQ-one.md\n");

  p.Write(path, "---\nreq: \"\"\n---\n");
  p.Write("docs/req/wip/REQ-two.md", "---\nroadmap: " + path + "\n---\n");
  r = p.Run({"roadmap", "new", "Orphan"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.ends_with("vorlane roadmap new: " + name +
                              " has empty req: and 2 REQs point to it — use --req to link "
                              "explicitly\n"))
      << r.err;
  EXPECT_EQ(p.Read(path), "---\nreq: \"\"\n---\n");

  // One REQ points to a roadmap without frontmatter: there is no `req` to
  // fill, so nothing is written and the user is told to edit it.
  p.Write("docs/req/wip/REQ-two.md", "---\nroadmap: \"\"\n---\n");
  p.Write(path, "# Orphan\nREQ: \n");
  r = p.Run({"roadmap", "new", "Orphan"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.ends_with("vorlane roadmap new: " + name +
                              " has empty req: but repair produced no change — edit manually\n"))
      << r.err;
  EXPECT_EQ(p.Read(path), "# Orphan\nREQ: \n");
}

TEST(Links, AgentsDoNotShareREQsOfTheSameName) {
  TempProject p;
  const std::string date = Today();
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice, bob]\n");
  const std::string alicePlan = "docs/roadmaps/alice/backlog/ROADMAP-2026-01-01-alice-plan.md";
  p.Write(alicePlan, "---\nreq: \"docs/req/alice/REQ-" + date + "-same.md\"\n---\n");

  RunResult r = p.Run({"req", "new", "Same", "--agent", "bob"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("✓ created docs/roadmaps/bob/backlog/ROADMAP-" + date + "-same.md\n"),
            std::string::npos)
      << r.out;

  r = p.Run({"req", "new", "Same", "--agent", "alice"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "created docs/req/alice/REQ-" + date + "-same.md\n" +
                       "roadmap already linked to this REQ: " + alicePlan +
                       " (not recreated)\n✓ linked REQ-" + date + "-same.md → " + alicePlan + "\n");
}

}  // namespace
}  // namespace vorlane::testing
