#include "config/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/testutil.h"

// Load keeps one record per process, so each case runs in a fresh process
// (a death test re-executing this binary) whose exit status reports back.
namespace vorlane::config {
namespace {

// The child process inherits this variable, so its directories land inside
// the one the parent created and removes.
const char kScratchVar[] = "VORLANE_LOAD_TEST_SCRATCH";

// Enters a fresh directory holding vorlane.yaml with `text` (no file when
// `text` is null). Runs inside the child process.
void EnterProject(const char* text) {
  const char* scratch = std::getenv(kScratchVar);
  if (scratch == nullptr) std::_Exit(91);
  std::string tmpl = std::string(scratch) + "/project-XXXXXX";
  const char* dir = mkdtemp(tmpl.data());
  if (dir == nullptr || chdir(dir) != 0) std::_Exit(90);
  if (text != nullptr) std::ofstream("vorlane.yaml", std::ios::binary) << text;
}

class ConfigLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv(kScratchVar) != nullptr) return;  // the child: reuse the parent's
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    scratch_ = tmpl;
    setenv(kScratchVar, scratch_.c_str(), 1);
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    unsetenv(kScratchVar);
    std::filesystem::remove_all(scratch_);
  }

 private:
  std::string scratch_;
};

TEST(ReadProjectConfig, MalformedFileIsAnError) {
  testutil::TempDir t;
  const std::string bomb = testutil::AliasBomb("a");
  for (const std::string& text : {std::string("req_dir: [docs\n"),
                                  std::string("req_dir: a\n---\nreq_dir: b\n"), bomb}) {
    t.Write("vorlane.yaml", text);
    Result<ProjectConfig> cfg = ReadProjectConfig(t / "vorlane.yaml");
    ASSERT_FALSE(cfg.ok()) << text;
    EXPECT_TRUE(cfg.error().Is(ErrorKind::kMalformedConfig));
    EXPECT_EQ(cfg.error().message,
              "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do "
              "arquivo antes de continuar.");
  }
}

TEST(ReadProjectConfig, MissingOrUnreadableFileGivesTheDefaults) {
  testutil::TempDir t;
  EXPECT_EQ(ReadProjectConfig(t / "vorlane.yaml").value(), DefaultConfig());
  std::filesystem::create_directory(t / "vorlane.yaml");
  EXPECT_EQ(ReadProjectConfig(t / "vorlane.yaml").value(), DefaultConfig());
}

TEST_F(ConfigLoadTest, FirstCallReadsTheFileOnce) {
  EXPECT_EXIT(
      {
        EnterProject("req_dir: reqs\nwip_limit: 3\n");
        ProjectConfig first = Load().value();
        // Neither a change of directory nor of the file is seen later.
        std::ofstream("vorlane.yaml", std::ios::binary) << "req_dir: other\n";
        EnterProject("req_dir: elsewhere\n");
        ProjectConfig second = Load().value();
        bool ok = first.REQDir == "reqs" && first.WipLimit == 3 && second == first;
        std::_Exit(ok ? 0 : 5);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace vorlane::config
