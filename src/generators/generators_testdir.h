#pragma once
// Test fixture of the document writers: a fresh project directory that is
// the working directory (and the project root) while a test runs, and a
// clock fixed at a known local date; and a reader of the documents' frontmatter.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/fs.h"
#include "base/yaml.h"
#include "generators/names.h"
#include "generators/project_root.h"

namespace vorlane::generators {

/// The value of `key` in the frontmatter of `doc` as a YAML reader sees it:
/// "<parse error>" or "<no key>" when there is none.
inline std::string FrontmatterValueOf(const std::string& doc, const std::string& key) {
  size_t end = doc.find("\n---", 4);
  auto s = yaml::Parse(doc.substr(4, end - 3));
  if (!s.ok() || s->documents.empty()) return "<parse error>";
  for (const auto& [k, v] : s->documents[0]->pairs)
    if (k->text == key) return v->text;
  return "<no key>";
}

class DocumentDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-gen-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    base_ = std::filesystem::canonical(tmpl).string();
    std::filesystem::create_directory(base_ + "/project");
    old_cwd_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(project().c_str()), 0);
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    SetDate(2026, 3, 4);
  }
  void TearDown() override {
    generatorsNow = [] { return std::chrono::system_clock::now(); };
    projectRootGetwd = [] { return fs::Getwd(); };
    if (old_tz_)
      setenv("TZ", old_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(base_);
  }

  /// Fixes the writers' clock at noon UTC of that day.
  void SetDate(int y, unsigned m, unsigned d) {
    auto day = std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) /
                                     std::chrono::day(d));
    auto t = std::chrono::system_clock::time_point(day + std::chrono::hours(12));
    generatorsNow = [t] { return t; };
  }
  /// The project directory (absolute, links resolved).
  std::string project() const { return base_ + "/project"; }
  /// A directory beside the project, outside it.
  std::string outside() const { return base_; }

  void Write(const std::string& path, const std::string& text) const {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string Read(const std::string& path) const {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  }

 private:
  std::string base_, old_cwd_;
  std::optional<std::string> old_tz_;
};

}  // namespace vorlane::generators
