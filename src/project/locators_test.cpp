/*
 * Tests the locators in a scratch project folder from ProjectDirTest; the expectations show its
 * project(mode, agents) helper placing roadmaps under docs/roadmaps and REQs under docs/req.
 */
#include "project/locators.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::project {
namespace {

using Strings = std::vector<std::string>;

class StateDirsTest : public ProjectDirTest {};

TEST_F(StateDirsTest, FlatAndByAgent) {
  config::ProjectConfig flat = project("flat");
  EXPECT_EQ(ResolveWIPDirs(flat), Strings{"docs/roadmaps/wip"});  // whether or not it exists
  flat.RoadmapDir = "docs/roadmaps/";
  EXPECT_EQ(ResolveBlockedDirs(flat), Strings{"docs/roadmaps//blocked"});  // joined as text

  // Declared alice has a folder, declared bob has none and carol is undeclared; node_modules is
  // made to show that it never counts as a namespace.
  for (const char* d : {"alice", "carol", "node_modules"}) Mkdir(std::string("docs/roadmaps/") + d);
  config::ProjectConfig by_agent = project("by_agent", {"alice", "bob"});
  // Declared agents come first in configured order, bob included without a folder, then the
  // undeclared folders on disk.
  EXPECT_EQ(ResolveDoneDirs(by_agent), (Strings{"docs/roadmaps/alice/done", "docs/roadmaps/bob/done",
                                                "docs/roadmaps/carol/done"}));
  // Only the exact text "by_agent" selects the per-agent layout.
  EXPECT_EQ(ResolveDoneDirs(project("By_agent", {"alice"})), Strings{"docs/roadmaps/done"});

  // By_agent with no declared agent and no sub-folder has no namespace, so every state resolves to
  // no folder at all.
  config::ProjectConfig nobody = project("by_agent");
  nobody.RoadmapDir = "empty";
  Mkdir("empty");
  for (const char* state : {"backlog", "wip", "done"}) EXPECT_EQ(resolveStateDirs(state, nobody), Strings{});
}

TEST_F(StateDirsTest, ListMDFiles) {
  Write("d/b.md");
  Write("d/a.md");
  Write("d/c.MD");
  Write("d/d.markdown");
  Write("d/.md");
  Mkdir("d/folder.md");
  Symlink("folder.md", "d/link.md");  // a link is not a folder here
  // c.MD and d.markdown fail the exact .md test and folder.md is a folder, while .md itself counts
  // since its extension is .md.
  EXPECT_EQ(ListMDFiles("d"), (Strings{"d/.md", "d/a.md", "d/b.md", "d/link.md"}));
  // The "./d/" spelling yields the same cleaned paths.
  EXPECT_EQ(ListMDFiles("./d/"), (Strings{"d/.md", "d/a.md", "d/b.md", "d/link.md"}));
  EXPECT_EQ(ListMDFiles("missing"), Strings{});
}

TEST(WriteTargets, ResolveWriteAgent) {
  struct {
    const char* mode;
    Strings agents;
    const char* agent;
    const char* want;  // value, or the error text when `error` is set
    bool error;
  } cases[] = {
      {"flat", {"alice", "bob"}, "", "", false},
      {"flat", {}, "zed", "", false},
      {"by_agent", {}, "", "default", false},
      {"by_agent", {"alice"}, "", "alice", false},
      {"by_agent", {"", "alice"}, "", "alice", false},
      {"by_agent", {"alice", "bob"}, "zed", "zed", false},
      {"by_agent",
       {"alice", "bob"},
       "",
       "by_agent project has multiple agent namespaces (alice, bob): use --agent to specify one",
       true},
      {"by_agent",
       {"alice", "alice"},
       "",
       "by_agent project has multiple agent namespaces (alice, alice): use --agent to specify one",
       true},
  };
  // Each case builds its own configuration; the two-agent and duplicate-agent cases fail without
  // --agent, while an empty entry in the list is dropped before counting.
  for (const auto& c : cases) {
    auto got = ResolveWriteAgent(c.agent, project(c.mode, c.agents));
    // ASSERT stops the case before *got is read when ok() differs from the expectation.
    ASSERT_EQ(got.ok(), !c.error) << c.mode << " " << c.agent;
    EXPECT_EQ(c.error ? got.error().message : *got, c.want);
  }
}

TEST(WriteTargets, REQWriteDirAndHints) {
  config::ProjectConfig two = project("by_agent", {"alice", "bob"});
  // Two declared agents and no agent give the first one here, where ResolveWriteAgent would fail.
  EXPECT_EQ(REQWriteDir("", two), "docs/req/alice");
  EXPECT_EQ(REQWriteDir("bob", two), "docs/req/bob");
  EXPECT_EQ(REQWriteDir("", project("by_agent")), "docs/req/default");
  config::ProjectConfig flat = project("flat", {"alice"});
  flat.REQDir = "./docs/req/";
  EXPECT_EQ(REQWriteDir("bob", flat), "./docs/req/");  // as written
  // Each configuration is copied, so clearing REQDir leaves two and flat as they were.
  for (config::ProjectConfig cfg : {two, flat}) {
    cfg.REQDir = "";
    EXPECT_EQ(REQWriteDir("x", cfg), "");
  }

  EXPECT_TRUE(IsMultiAgentByAgent(project("by_agent", {"alice", "alice"})));
  // The empty entry is dropped, leaving one agent.
  EXPECT_FALSE(IsMultiAgentByAgent(project("by_agent", {"alice", ""})));
  EXPECT_FALSE(IsMultiAgentByAgent(project("flat", {"alice", "bob"})));

  EXPECT_EQ(ReqNewLine(two), "vorlane req new --agent <agent> \"title\"  # agents: alice, bob");
  EXPECT_EQ(RoadmapNewLine(two), "vorlane roadmap new --agent <agent> \"title\"");
  // One agent, or flat with several, gives the plain commands.
  for (const config::ProjectConfig& cfg : {project("by_agent", {"alice"}), project("flat", {"a", "b"})}) {
    EXPECT_EQ(ReqNewLine(cfg), "vorlane req new \"title\"");
    EXPECT_EQ(RoadmapNewLine(cfg), "vorlane roadmap new \"title\"");
  }
}

}  // namespace
}  // namespace vorlane::project
