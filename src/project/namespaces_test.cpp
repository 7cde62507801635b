/*
 * Checks namespace listing and the undeclared filters on a folder r holding declared and
 * undeclared sub-folders, a dot folder, node_modules, a plain file and a link to a folder.
 */
#include "project/namespaces.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::project {
namespace {

using Strings = std::vector<std::string>;

config::ProjectConfig byAgent(Strings agents) { return project("by_agent", std::move(agents)); }

class NamespacesTest : public ProjectDirTest {};

TEST_F(NamespacesTest, DeclaredFirstThenFoldersOnDisk) {
  for (const char* d : {"carol", "alice", ".obsidian", "node_modules"}) Mkdir(std::string("r/") + d);
  Write("r/notes.md");
  Mkdir("elsewhere");
  Symlink("../elsewhere", "r/linked");  // a link to a folder is no namespace
  config::ProjectConfig cfg = byAgent({"bob", "", "alice", "bob"});
  // The blank and the second bob are dropped; .obsidian sorts before carol, and the file, the link
  // and node_modules are left out.
  EXPECT_EQ(ResolveAgentNamespaces("r", cfg), (Strings{"bob", "alice", ".obsidian", "carol"}));
  EXPECT_EQ(ResolveAgentNamespaces("missing", cfg), (Strings{"bob", "alice"}));
  EXPECT_EQ(ResolveAgentNamespaces("", cfg), (Strings{"bob", "alice"}));
  EXPECT_EQ(ResolveAgentNamespaces("missing", byAgent({})), Strings{});

  std::set<std::string> declared{"bob", "alice"};
  // wip shows that a lifecycle state is left out of the undeclared list.
  Mkdir("r/wip");
  EXPECT_EQ(undeclaredNamespacesOnDisk("r", declared, cfg), Strings{"carol"});
  EXPECT_EQ(dotPrefixedUndeclaredOnDisk("r", declared, cfg), Strings{".obsidian"});
}

}  // namespace
}  // namespace vorlane::project
