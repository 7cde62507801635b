#pragma once
// Test fixture of the scaffold's writers: a temporary project root that the
// run's working directory points at, with helpers to look at what was
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/runenv.h"
#include "base/testutil.h"

namespace vorlane::scaffold {

class ScaffoldWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_getwd_ = runenv::getwd;
    runenv::getwd = [this]() -> Result<std::string> { return t_.dir; };
  }
  void TearDown() override { runenv::getwd = saved_getwd_; }

  /// The permission bits of `rel`, or -1 when it cannot be examined.
  int Mode(const std::string& rel) const {
    struct stat st;
    if (::lstat((t_ / rel).c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
  }
  bool Exists(const std::string& rel) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(t_ / rel, ec));
  }
  void Chmod(const std::string& rel, mode_t mode) const {
    ASSERT_EQ(::chmod((t_ / rel).c_str(), mode), 0) << rel;
  }

  testutil::TempDir t_;
  testutil::TempDir outside_;  ///< somewhere a link may point to
  decltype(runenv::getwd) saved_getwd_;
};

}  // namespace vorlane::scaffold
