#pragma once
// Test fixture of the locator tests: a fresh directory that is the working
// directory while the test runs, with helpers to lay out documents in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"

namespace vorlane::project {

/// The default configuration with the given namespacing mode and agents.
inline config::ProjectConfig project(const char* mode, std::vector<std::string> agents = {}) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.RoadmapNamespacing = mode;
  cfg.Agents = std::move(agents);
  return cfg;
}

class ProjectDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-loc-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = std::filesystem::canonical(tmpl).string();
    old_ = std::filesystem::current_path().string();
    if (const char* home = std::getenv("HOME")) home_ = home;
    std::filesystem::create_directory(root_ + "/project");
    ASSERT_EQ(chdir((root_ + "/project").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_.c_str()), 0);
    if (home_)
      setenv("HOME", home_->c_str(), 1);
    else
      unsetenv("HOME");
    std::filesystem::remove_all(root_);
  }
  /// Writes a file (relative to the project), creating its folders.
  void Write(const std::string& rel, const std::string& text = "") const {
    std::filesystem::path p(rel);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(rel, std::ios::binary) << text;
  }
  void Mkdir(const std::string& rel) const { std::filesystem::create_directories(rel); }
  void Symlink(const std::string& target, const std::string& link) const {
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  }
  /// The folder that holds the project (outside it).
  const std::string& outside() const { return root_; }
  std::string projectPath() const { return root_ + "/project"; }

 private:
  std::string root_, old_;
  std::optional<std::string> home_;  // tests may point HOME elsewhere
};

}  // namespace vorlane::project
