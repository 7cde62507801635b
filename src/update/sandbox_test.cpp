/*
 * Tests the dry-run sandbox against a real file system: that Create places a 0700 directory under
 * $TMPDIR which vanishes with its value, and that copyProjectTree copies content only, skips
 * absent and dangling paths, and refuses a named pipe.
 */
#include "update/sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::update {
namespace {

namespace fsys = std::filesystem;

TEST(Sandbox, PrivateDirectoryRemovedWithItsContent) {
  testutil::TempDir tmp;
  // TMPDIR points into the test's own directory, so the sandbox's parent can be checked and
  // nothing is left in the real temporary directory.
  testutil::ScopedEnv env("TMPDIR", tmp.dir.c_str());
  std::string dir;
  {
    Result<Sandbox> box = Sandbox::Create();
    ASSERT_TRUE(box.ok()) << box.error().message;
    dir = box->dir();
    EXPECT_EQ(fsys::path(dir).parent_path(), tmp.dir);
    EXPECT_EQ(fsys::path(dir).filename().string().rfind("vorlane-update-", 0), 0u);
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    fsys::create_directories(dir + "/a/b");
    std::ofstream(dir + "/a/b/f") << "x";
    // A link inside the sandbox points to a file outside it; that file must keep its content after
    // the sandbox is destroyed, which shows the removal does not follow links.
    fsys::create_symlink(tmp / "outside", dir + "/a/link");
    std::ofstream(tmp / "outside") << "keep";
  }
  EXPECT_FALSE(fsys::exists(dir));
  EXPECT_EQ(tmp.Read("outside"), "keep");
}

TEST(CopyProjectTree, ContentOnlyAndRefusesOddFiles) {
  testutil::TempDir project, sandbox;
  project.Write("vorlane.yaml", "y");
  project.Write("dir/a", "A");
  project.Write("dir/sub/b", "B");
  project.Write("target", "T");
  // dir/a gets mode 0700 so the test can see that its copy gets 0644 anyway.
  fsys::permissions(project / "dir/a", fsys::perms::owner_all);
  fsys::create_symlink(project / "target", project / "link");
  fsys::create_symlink(project / "nowhere", project / "dangling");

  // "absent" and "dangling" are in the list to show that both give nothing and no error.
  ASSERT_TRUE(copyProjectTree(project.dir, sandbox.dir,
                              {"absent", "dangling", "dir", "link", "vorlane.yaml"})
                  .ok());
  EXPECT_EQ(sandbox.Read("vorlane.yaml"), "y");
  EXPECT_EQ(sandbox.Read("dir/a"), "A");
  EXPECT_EQ(sandbox.Read("dir/sub/b"), "B");
  // The link arrives as a regular file holding its target's text, not as a link.
  EXPECT_TRUE(fsys::is_regular_file(fsys::symlink_status(sandbox / "link")));
  EXPECT_EQ(sandbox.Read("link"), "T");
  EXPECT_FALSE(fsys::exists(fsys::symlink_status(sandbox / "dangling")));
  EXPECT_FALSE(fsys::exists(sandbox / "absent"));
  EXPECT_EQ(fsys::status(sandbox / "dir/a").permissions(),
            fsys::perms::owner_read | fsys::perms::owner_write | fsys::perms::group_read |
                fsys::perms::others_read);

  // A named pipe must be refused with the path named in the error prefix, and it is never read.
  ASSERT_EQ(::mkfifo((project / "pipe").c_str(), 0644), 0);
  Status s = copyProjectTree(project.dir, sandbox.dir, {"pipe"});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("sandbox: copying pipe: ", 0), 0u) << s.error().message;
}

}  // namespace
}  // namespace vorlane::update
