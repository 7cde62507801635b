// `vorlane status` end to end: the exact report in flat and by_agent projects.
#include <gtest/gtest.h>
#include <unistd.h>

#include "harness.h"

namespace vorlane::testing {
namespace {

const std::string kHeader = "── vorlane status ──────────────────────\n";
const std::string kFooter = "\n────────────────────────────────────────\n";

TEST(Status, EmptyProject) {
  TempProject p;
  RunResult r = p.Run({"status", "ignored", "words"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kHeader +
                       "\n📊 Inventory\n"
                       "   ADRs        0\n"
                       "   REQs        0  (0 Open · 0 Done · 0 Closed)\n"
                       "   Roadmaps    0\n"
                       "     backlog 0 · analyzing 0 · wip 0\n"
                       "     blocked 0 · done 0 · abandoned 0\n"
                       "\n🔄 WIP (0)\n"
                       "\n❌ Blocked (0)\n"
                       "\n✅ Done (last 5)\n" +
                       kFooter);
}

TEST(Status, FlatProject) {
  TempProject p;
  p.Write("docs/adr/ADR-001-db.md", "---\nstatus: Accepted\n---\n");
  p.Write("docs/adr/old/adr-002-cache.md", "---\nstatus: Draft\n---\n");
  p.Write("docs/adr/README.md", "# Decisions\n");
  p.Write("docs/req/REQ-1.md", "---\nstatus: \"Open\"\n---\n");
  p.Write("docs/req/done/REQ-2.md", "# REQ\r\n| Status: Done | Date: 2026-01-01 |\r\n");
  p.Write("docs/req/REQ-3.md", "---\nStatus: closed\n---\n");
  p.Write("docs/req/REQ-4.md", "---\nstatus: Draft\n---\n");
  p.Write("docs/req/REQ-5.md", "# no status\n");
  p.Write("docs/req/REQ-6.MD", "---\nstatus: Open\n---\n");  // not a REQ file
  // A REQ file that cannot be read counts in the total only.
  ASSERT_EQ(symlink("missing.md", p.Path("docs/req/REQ-7.md").c_str()), 0);
  p.Write("docs/roadmaps/backlog/ROADMAP-2026-02-01-next.md", "");
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-20-api.md", "");
  p.Write("docs/roadmaps/wip/.gitkeep", "");
  p.Write("docs/roadmaps/blocked/ROADMAP-2026-01-15-ui.md", "");
  p.Write("docs/roadmaps/abandoned/notes.txt", "");
  for (int day = 1; day <= 7; ++day)
    p.Write("docs/roadmaps/done/ROADMAP-2026-01-0" + std::to_string(day) + "-x.md", "");
  p.Write("docs/roadmaps/done/sub/ROADMAP-2026-01-09-deep.md", "");  // folders are not entries

  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kHeader +
                       "\n📊 Inventory\n"
                       "   ADRs        2\n"
                       "   REQs        6  (1 Open · 1 Done · 1 Closed · 2 Other)\n"
                       "   Roadmaps    12\n"
                       "     backlog 1 · analyzing 0 · wip 2\n"
                       "     blocked 1 · done 7 · abandoned 1\n"
                       "\n🔄 WIP (2)\n"
                       "   .gitkeep\n"
                       "   ROADMAP-2026-01-20-api.md\n"
                       "\n❌ Blocked (1)\n"
                       "   ROADMAP-2026-01-15-ui.md\n"
                       "\n✅ Done (last 5)\n"
                       "   ROADMAP-2026-01-03-x.md\n"
                       "   ROADMAP-2026-01-04-x.md\n"
                       "   ROADMAP-2026-01-05-x.md\n"
                       "   ROADMAP-2026-01-06-x.md\n"
                       "   ROADMAP-2026-01-07-x.md\n" +
                       kFooter);
}

TEST(Status, SquadTable) {
  TempProject p;
  p.Write("vorlane.yaml", "wip_by_squad: true\nwip_limit: 1\n");
  p.Write("docs/roadmaps/wip/ROADMAP-a.md", "---\nsquad: payments\n---\n");
  p.Write("docs/roadmaps/wip/ROADMAP-b.md", "---\nsquad: payments\n---\n");
  p.Write("docs/roadmaps/wip/ROADMAP-c.md", "---\nsquad: \"core\"\n---\n");
  p.Write("docs/roadmaps/wip/ROADMAP-d.md", "# no squad\n");
  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 0);
  const std::string want =
      "\n🔄 WIP (4)\n"
      "   ROADMAP-a.md\n"
      "   ROADMAP-b.md\n"
      "   ROADMAP-c.md\n"
      "   ROADMAP-d.md\n"
      "\n⚙ WIP by Squad (limit: 1 per squad)\n"
      "   \"core\":              1 roadmap  ✓\n"
      "   (no squad):          1 roadmap  ✓\n"
      "   payments:            2 roadmaps  ⚠\n"
      "\n❌ Blocked (0)\n";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;

  // No table without wip roadmaps, nor when the setting is off.
  TempProject q;
  q.Write("vorlane.yaml", "wip_by_squad: true\n");
  EXPECT_EQ(q.Run({"status"}).out.find("Squad"), std::string::npos);
  q.Write("vorlane.yaml", "wip_by_squad: false\n");
  q.Write("docs/roadmaps/wip/ROADMAP-a.md", "---\nsquad: payments\n---\n");
  EXPECT_EQ(q.Run({"status"}).out.find("Squad"), std::string::npos);
}

TEST(Status, ByAgentProject) {
  TempProject p;
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice, bob]\n");
  p.Write("docs/roadmaps/bob/wip/ROADMAP-b2.md", "");
  p.Write("docs/roadmaps/bob/wip/ROADMAP-b1.md", "");
  p.Write("docs/roadmaps/bob/blocked/ROADMAP-b3.md", "");
  p.Write("docs/roadmaps/alice/done/ROADMAP-a1.md", "");
  p.Write("docs/roadmaps/alice/backlog/ROADMAP-a2.md", "");
  p.Write("docs/roadmaps/carol/wip/ROADMAP-c1.md", "");  // undeclared, still enumerated
  p.Write("docs/roadmaps/wip/ROADMAP-flat.md", "");      // leftover flat folder: namespace "wip"
  p.Write("docs/req/alice/REQ-1.md", "status: open\n");
  p.Write("docs/req/bob/wip/REQ-2.md", "status: DONE\n");
  p.Write("docs/req/REQ-3.md", "| Status: Closed |\n");

  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kHeader +
                       "\n📊 Inventory\n"
                       "   ADRs        0\n"
                       "   REQs        3  (1 Open · 1 Done · 1 Closed)\n"
                       "   Roadmaps    6\n"
                       "     backlog 1 · analyzing 0 · wip 3\n"
                       "     blocked 1 · done 1 · abandoned 0\n"
                       "\n⚙ WIP by Agent\n"
                       "  [bob] WIP (2)\n"
                       "    ROADMAP-b1.md\n"
                       "    ROADMAP-b2.md\n"
                       "  [carol] WIP (1)\n"
                       "    ROADMAP-c1.md\n" +
                       kFooter);
}

TEST(Status, REQDirOutsideTheProjectCountsNoREQs) {
  TempProject p;
  p.Write("vorlane.yaml", "req_dir: ../outside\n");
  p.Write("../outside/REQ-1.md", "status: Open\n");
  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("   REQs        0  (0 Open · 0 Done · 0 Closed)\n"), std::string::npos) << r.out;
}

TEST(Status, MalformedConfigurationEndsTheCommand) {
  TempProject p;
  p.Write("vorlane.yaml", "req_dir: [docs\n");
  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do arquivo "
            "antes de continuar.\n");
}

}  // namespace
}  // namespace vorlane::testing
