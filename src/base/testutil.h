#pragma once
// Helpers the unit tests of several components share: a temporary
// directory, an environment variable or umask set for a while, and a YAML
// alias bomb.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace vorlane::testutil {

/// A fresh directory (links resolved) for one test, removed with everything
/// in it when the test ends.
struct TempDir {
  std::string dir;  ///< absolute, links resolved

  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-test-XXXXXX").string();
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = std::filesystem::canonical(tmpl).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The absolute path of `rel`.
  std::string operator/(const std::string& rel) const { return dir + "/" + rel; }
  /// Writes `rel` (bytes as given), creating its folders.
  void Write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(*this / rel).parent_path());
    std::ofstream(*this / rel, std::ios::binary) << text;
  }
  /// The content of `rel` ("" when it cannot be read).
  std::string Read(const std::string& rel) const {
    std::ifstream in(*this / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

/// An environment variable set (or unset) for the lifetime of the object,
/// then restored.
class ScopedEnv {
 public:
  /// Sets `name` to `value`; a null `value` unsets it.
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    if (value != nullptr)
      ::setenv(name_.c_str(), value, 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// TZ set for the lifetime of the object (and the C library told), then restored.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    if (const char* v = ::getenv("TZ")) old_ = v;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTZ() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ScopedTZ(const ScopedTZ&) = delete;
  ScopedTZ& operator=(const ScopedTZ&) = delete;

 private:
  std::optional<std::string> old_;
};

/// The instant of a UTC calendar time.
inline std::chrono::system_clock::time_point UTCTime(int y, int mo, int d, int h = 0, int mi = 0,
                                                     int s = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return std::chrono::system_clock::from_time_t(::timegm(&tm));
}

/// The process umask set for the lifetime of the object, then restored.
struct Umask {
  mode_t old;
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
};

/// Ten levels of ten aliases each under the keys <keyPrefix>0 to
/// <keyPrefix>10: 10^10 leaves if a reader copied every alias.
inline std::string AliasBomb(const std::string& keyPrefix) {
  std::string doc = keyPrefix + "0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  for (int i = 1; i <= 10; ++i) {
    doc += keyPrefix + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) doc += (j ? ", *l" : "*l") + std::to_string(i - 1);
    doc += "]\n";
  }
  return doc;
}

}  // namespace vorlane::testutil
