#include "generators/project_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

using ProjectRoot = DocumentDirTest;

TEST_F(ProjectRoot, ResolvesLinksAndReportsAMissingDirectory) {
  EXPECT_EQ(projectRoot().value(), project());

  // Reached through a symbolic link: the link's target.
  ASSERT_EQ(symlink(project().c_str(), (outside() + "/link").c_str()), 0);
  projectRootGetwd = [this]() -> Result<std::string> { return outside() + "/link"; };
  EXPECT_EQ(projectRoot().value(), project());

  // A path that cannot be resolved is returned as it is, without error.
  projectRootGetwd = []() -> Result<std::string> { return std::string("/no/such/dir"); };
  EXPECT_EQ(projectRoot().value(), "/no/such/dir");

  projectRootGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  auto r = projectRoot();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "projectRoot: getwd: gone");
}

TEST_F(ProjectRoot, ADRGuardPaths) {
  const std::string home = outside() + "/home/.vorlane/adr";
  struct Case {
    std::string adr_dir;
    std::string root;
    std::string dir;
  } cases[] = {
      {"docs/adr", project(), project() + "/docs/adr"},
      {"docs/./adr/", project(), project() + "/docs/adr"},
      {project() + "/docs/adr", project(), project() + "/docs/adr"},
      {project() + "//docs/../adr/", project(), project() + "/adr"},
      {project(), project(), project()},  // equal to the root: its own root
      {home, home, home},                 // the global directory guards itself
      {project() + "/../elsewhere", outside() + "/elsewhere", outside() + "/elsewhere"},
  };
  for (const Case& c : cases) {
    auto g = adrGuardPaths(c.adr_dir);
    ASSERT_TRUE(g.ok()) << c.adr_dir;
    EXPECT_EQ(g->root, c.root) << c.adr_dir;
    EXPECT_EQ(g->dir, c.dir) << c.adr_dir;
  }

  // Without a working directory only relative directories fail.
  projectRootGetwd = []() -> Result<std::string> { return MakeError("boom"); };
  auto abs = adrGuardPaths(home);
  ASSERT_TRUE(abs.ok());
  EXPECT_EQ(abs->root, home);
  auto rel = adrGuardPaths("docs/adr");
  ASSERT_FALSE(rel.ok());
  EXPECT_EQ(rel.error().message,
            "resolving project root for adrDir \"docs/adr\": projectRoot: boom");
}

}  // namespace
}  // namespace vorlane::generators
