/*
 * Tests how link fields are read from plain text and how references resolve in a project tree
 * built by ProjectDirTest. Table-driven cases check both the paths found and the stale flag.
 */
#include "project/refs.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::project {
namespace {

using Strings = std::vector<std::string>;

// In the table, "| REQ" and "- REQ" are keys that do not equal "REQ", and "[x](docs/req/x.md)"
// ends in ")", so all three give "".
TEST(ExtractRefPath, Lines) {
  struct {
    const char* text;
    const char* field;
    const char* want;
  } cases[] = {
      {"REQ: docs/req/REQ-1.md\n", "REQ", "docs/req/REQ-1.md"},
      {"---\nreq: \"docs/req/REQ-1.md\"\n---\n", "REQ", "docs/req/REQ-1.md"},
      {"  Req :  `docs/req/x.md` (moved)\r\n", "REQ", "docs/req/x.md"},
      // A placeholder on the first matching line ends the search.
      {"REQ: —\nREQ: docs/req/x.md\n", "REQ", ""},
      {"REQ: –\nREQ: docs/req/x.md\n", "REQ", ""},
      {"REQ: -\nREQ: docs/req/x.md\n", "REQ", ""},
      {"REQ:\nREQ: docs/req/x.md\n", "REQ", ""},
      // A value that is no .md path is passed over.
      {"REQ: see below\nreq: `docs/req/x.md`\n", "REQ", "docs/req/x.md"},
      {"REQ: [x](docs/req/x.md)\n", "REQ", ""},
      {"| REQ: docs/req/x.md |\n- REQ: docs/req/y.md\n", "REQ", ""},
      {"Roadmap: docs/roadmaps/wip/R.md\n", "roadmap", "docs/roadmaps/wip/R.md"},
      {"REQ: docs/req/x.MD\n", "REQ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractRefPath(c.text, c.field), c.want) << c.text;

  EXPECT_TRUE(contentHasStructuredRefValue("REQ: a.md\n", {" REQ: "}));
  // The empty field and the lone ":" both trim to empty and are skipped, so "Roadmap:" decides.
  EXPECT_TRUE(contentHasStructuredRefValue("Roadmap: r.md\n", {"", ":", "REQ:", "Roadmap:"}));
  EXPECT_FALSE(contentHasStructuredRefValue("REQ: —\n", {"REQ:"}));
  EXPECT_FALSE(contentHasStructuredRefValue("REQ:: a.md\n", {"REQ::"}));  // only one ":" dropped
}

class RefsOnDiskTest : public ProjectDirTest {};

// Two files share the name REQ-y.md, so "old/REQ-y.md" gives both in sorted order, alice before
// done, and is marked stale.
TEST_F(RefsOnDiskTest, REQReferences) {
  Write("docs/req/REQ-x.md");
  Write("docs/req/done/REQ-y.md");
  Write("docs/req/alice/REQ-y.md");
  Strings reqs{"docs/req/done/REQ-y.md", "docs/req/alice/REQ-y.md", "docs/req/REQ-x.md"};
  struct {
    const char* ref;
    Strings paths;
    bool stale;
  } cases[] = {
      {"docs/req/REQ-x.md", {"docs/req/REQ-x.md"}, false},
      {"docs\\req\\REQ-x.md", {"docs/req/REQ-x.md"}, false},
      {"REQ-y.md", {}, false},  // no folder part: no search
      {"old/REQ-y.md", {"docs/req/alice/REQ-y.md", "docs/req/done/REQ-y.md"}, true},
      {"old/REQ-z.md", {}, false},
      {"old\\REQ-y.md", {}, false},  // searched by the name as written
  };
  for (const auto& c : cases) {
    RefMatch m = resolveREQRefStatus(reqs, c.ref);
    EXPECT_EQ(m.paths, c.paths) << c.ref;
    EXPECT_EQ(m.stale, c.stale) << c.ref;
  }
  // The backslashes are turned into slashes before the lookup, and a folder counts as an existing
  // reference.
  EXPECT_TRUE(referenceExists("docs\\req\\REQ-x.md"));
  EXPECT_TRUE(referenceExists("docs/req"));
  EXPECT_FALSE(referenceExists("docs/req/REQ-z.md"));
}

// Flat and by_agent configs share one tree, so the state folders the config yields decide what the
// search can find.
TEST_F(RefsOnDiskTest, RoadmapReferences) {
  Write("docs/roadmaps/done/ROADMAP-x.md");
  Write("docs/roadmaps/alice/done/ROADMAP-y.md");
  Write("docs/roadmaps/bob/blocked/ROADMAP-y.md");
  // A folder named ROADMAP-z.md is made so the table can show that a folder entry never matches.
  Mkdir("docs/roadmaps/bob/wip/ROADMAP-z.md");
  config::ProjectConfig flat = config::DefaultConfig();
  config::ProjectConfig by_agent = flat;
  by_agent.RoadmapNamespacing = "by_agent";
  by_agent.Agents = {"alice"};
  struct {
    const config::ProjectConfig* cfg;
    const char* ref;
    Strings paths;
    bool stale;
  } cases[] = {
      {&flat, "docs/roadmaps/wip/ROADMAP-x.md", {"docs/roadmaps/done/ROADMAP-x.md"}, true},
      {&flat, "docs/roadmaps/done/ROADMAP-x.md", {"docs/roadmaps/done/ROADMAP-x.md"}, false},
      {&flat, "docs/roadmaps/ROADMAP-x.md", {}, false},  // not under a state folder: no search
      {&flat, "elsewhere/backlog/ROADMAP-x.md", {"docs/roadmaps/done/ROADMAP-x.md"}, true},
      {&by_agent,
       "docs/roadmaps/alice/wip/ROADMAP-y.md",
       {"docs/roadmaps/alice/done/ROADMAP-y.md", "docs/roadmaps/bob/blocked/ROADMAP-y.md"},
       true},
      {&by_agent, "docs/roadmaps/bob/done/ROADMAP-z.md", {}, false},  // folders never match
      {&flat, "docs\\roadmaps\\wip\\ROADMAP-x.md", {}, false},
  };
  for (const auto& c : cases) {
    RefMatch m = ResolveRoadmapRef(c.ref, *c.cfg);
    EXPECT_EQ(m.paths, c.paths) << c.ref;
    EXPECT_EQ(m.stale, c.stale) << c.ref;
  }
}

}  // namespace
}  // namespace vorlane::project
