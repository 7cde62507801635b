#include "changelog/read.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/fs.h"

namespace vorlane::changelog {
namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vorlane-changelog-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

TEST(ChangelogRead, ReadsMissingAndUnreadable) {
  TempDir d;
  Result<std::string> missing = Read(d.path);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "CHANGELOG.md not found — nothing to show");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));

  ASSERT_TRUE(fs::WriteFile(d.path + "/CHANGELOG.md", "## [1]\r\nx", 0644).ok());
  Result<std::string> got = Read(d.path);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "## [1]\r\nx");

  // Any other failure passes through unchanged.
  ASSERT_TRUE(fs::Remove(d.path + "/CHANGELOG.md").ok());
  ASSERT_EQ(::mkdir((d.path + "/CHANGELOG.md").c_str(), 0755), 0);
  Result<std::string> dir = Read(d.path);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().message, "read " + d.path + "/CHANGELOG.md: is a directory");
}

}  // namespace
}  // namespace vorlane::changelog
