/*
 * SetUp makes a unique temporary root holding project/ and home/, points HOME at home and changes
 * into project, then saves the host setting and every probe hook before installing defaults;
 * TearDown puts each value back, returns to the old directory and deletes the root. Tests create
 * files with Write, WriteHome or WriteAt, and derived fixtures replace further hooks after calling
 * GuardTest::SetUp.
 */
#pragma once
// Test fixture of the guard checks: a fresh project directory (the
// validator's working directory) and a fresh HOME, with the host setting and
// the probe functions restored after each test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "validator/guard_probe.h"
#include "validator/validator.h"

namespace vorlane::validator {

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX part of the buffer in place, which is why tmpl is read again
    // afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vl-guard-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // canonical resolves symlinks in the temporary directory path, so root() and paths built from
    // it carry none.
    root_ = std::filesystem::canonical(tmpl).string();
    std::filesystem::create_directories(project());
    std::filesystem::create_directories(home());
    // Kept as optional so TearDown can unset HOME again when it was not set, instead of setting it
    // empty.
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    ::setenv("HOME", home().c_str(), 1);
    old_cwd_ = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(project().c_str()), 0);
    // Saved before anything is replaced, so TearDown restores the values in force before the test
    // even when a derived fixture overrides more hooks.
    saved_getwd_ = validatorGetwd;
    saved_host_ = hostOS;
    saved_look_ = guardLookPath;
    saved_help_ = guardRunHelp;
    saved_bash_ = guardFindGitBash;
    saved_lookup_ = guardGitBashLookup;
    saved_on_path_ = guardFindVorlaneOnPath;
    saved_policy_ = guardExecutionPolicy;
    std::string dir = project();
    // The working-directory lookup answers project() without asking the process.
    validatorGetwd = [dir]() -> Result<std::string> { return dir; };
    // A non-Windows host, so the Windows-only probes stay off until a test sets windows.
    hostOS = "linux";
    // By default a working vorlane is found; tests that probe replace these.
    guardLookPath = [](std::string_view) -> Result<std::string> {
      return std::string("/opt/bin/vorlane");
    };
    guardRunHelp = [](const std::string&) { return Status::Ok(); };
  }
  void TearDown() override {
    validatorGetwd = saved_getwd_;
    hostOS = saved_host_;
    guardLookPath = saved_look_;
    guardRunHelp = saved_help_;
    guardFindGitBash = saved_bash_;
    guardGitBashLookup = saved_lookup_;
    guardFindVorlaneOnPath = saved_on_path_;
    guardExecutionPolicy = saved_policy_;
    // Leaves the temporary tree before remove_all deletes it.
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    if (old_home_)
      ::setenv("HOME", old_home_->c_str(), 1);
    else
      ::unsetenv("HOME");
    std::filesystem::remove_all(root_);
  }

  std::string project() const { return root_ + "/project"; }
  std::string home() const { return root_ + "/home"; }
  const std::string& root() const { return root_; }

  /// Writes `dir`/`rel` with `mode`, creating its folders.
  static void WriteAt(const std::string& dir, const std::string& rel, const std::string& text,
                      mode_t mode = 0644) {
    std::filesystem::path p = std::filesystem::path(dir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    // chmod after writing sets mode exactly, whatever the umask, so scripts written with 0755 can
    // run.
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
  }
  void Write(const std::string& rel, const std::string& text, mode_t mode = 0644) const {
    WriteAt(project(), rel, text, mode);
  }
  void WriteHome(const std::string& rel, const std::string& text, mode_t mode = 0644) const {
    WriteAt(home(), rel, text, mode);
  }

 protected:
  // The values in force before the test: the real probes.
  std::function<Result<std::string>()> saved_getwd_;
  std::string saved_host_;
  std::function<Result<std::string>(std::string_view)> saved_look_;
  std::function<Status(const std::string&)> saved_help_;
  std::function<std::string()> saved_bash_;
  std::function<GitBashLookup(const std::string&)> saved_lookup_;
  std::function<std::string()> saved_on_path_;
  std::function<std::string()> saved_policy_;

 private:
  std::string root_, old_cwd_;
  std::optional<std::string> old_home_;
};

}  // namespace vorlane::validator
