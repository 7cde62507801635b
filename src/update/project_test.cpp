#include "update/project.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "base/testutil.h"
#include "scaffold/doctor.h"

namespace vorlane::update {
namespace {

// The configuration is read once per process, so each run happens in a
// child process (a death test re-executing this binary) whose exit status
// reports back: 0 when the working directory came back after every run.
class ProjectUpdateTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs the update's ways out from another directory; true when each one
// left the working directory where it was.
bool EveryWayOutComesBack() {
  testutil::TempDir home;
  testutil::TempDir project;
  testutil::TempDir elsewhere;
  ::setenv("HOME", home.dir.c_str(), 1);
  std::filesystem::current_path(elsewhere.dir);
  auto back = [&] { return std::filesystem::current_path().string() == elsewhere.dir; };
  project.Write("vorlane.yaml", "ci: none\nhooks: husky\n");
  project.Write("AGENTS.md", "# agents\n");
  home.Write(".vorlane/identity.json", "{");
  std::ostringstream out;

  Status failed = Update(project.dir, out);  // ends at the Codex step
  if (failed.ok() || !back()) return false;
  std::filesystem::remove(home / ".vorlane/identity.json");
  if (!Update(project.dir, out).ok() || !back()) return false;
  UpdateOptions dry;
  dry.DryRun = true;
  if (!UpdateProject(project.dir, dry, out).ok() || !back()) return false;
  UpdateOptions unknown;
  unknown.Targets.push_back("nope");
  if (UpdateProject(project.dir, unknown, out).ok() || !back()) return false;
  return scaffold::RunScaffoldDoctor(project.dir).ok() && back();
}

TEST_F(ProjectUpdateTest, TheWorkingDirectoryComesBackOnEveryWayOut) {
  EXPECT_EXIT(std::_Exit(EveryWayOutComesBack() ? 0 : 3), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorlane::update
