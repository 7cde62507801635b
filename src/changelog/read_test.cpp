/*
 * Checks changelog::Read in a temporary directory in three states: no file, a regular file whose
 * bytes (its "\r" included) come back unchanged, and a directory sitting where the file should be.
 */
#include "changelog/read.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/fs.h"
#include "base/testutil.h"

namespace vorlane::changelog {
namespace {

using testutil::TempDir;

TEST(ChangelogRead, ReadsMissingAndUnreadable) {
  TempDir d;
  Result<std::string> missing = Read(d.dir);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "CHANGELOG.md not found — nothing to show");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));

  ASSERT_TRUE(fs::WriteFile(d.dir + "/CHANGELOG.md", "## [1]\r\nx", 0644).ok());
  Result<std::string> got = Read(d.dir);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "## [1]\r\nx");

  // Any other failure passes through unchanged.
  ASSERT_TRUE(fs::Remove(d.dir + "/CHANGELOG.md").ok());
  // A directory at the file's path makes the read fail with a kind other than kNotExist, so the
  // file layer's own "not a regular file" message passes through.
  ASSERT_EQ(::mkdir((d.dir + "/CHANGELOG.md").c_str(), 0755), 0);
  Result<std::string> dir = Read(d.dir);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().message, "read " + d.dir + "/CHANGELOG.md: not a regular file");
}

}  // namespace
}  // namespace vorlane::changelog
