/*
 * Exercises the containment check on real temporary directories. It covers lexical Beneath cases,
 * the upward lstat walk past links, a dangling link and a named pipe, and root resolution through
 * a link. It also covers a vanished working directory and the printed and returned refusal texts.
 */
#include "pathguard/guard.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::pathguard {
namespace {

using testutil::TempDir;

TEST(PathguardBeneath, Table) {
  // The comparison is lexical: "/r/a/.." cleans to the root and is refused, and "/rx" only shares
  // a prefix. A relative path counts only when the root is relative too.
  const struct { const char* root; const char* p; bool want; } cases[] = {
      {"/r", "/r", false},        {"/r", "/r/a", true},      {"/r", "/r/../s", false},
      {"/r", "/r/a/../b", true},  {"/r", "/r/a/..", false},  {"/r", "/rx", false},
      {"/r", "/", false},         {"/r/", "/r/a/", true},    {"/r", "r/a", false},
      {"/", "/a", true},          {"/", "/", false},         {"/r", "/r/..a", true},
      {"r", "r/a", true},         {"/r", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Beneath(c.root, c.p), c.want) << "Beneath(" << c.root << ", " << c.p << ")";
}

TEST(PathguardRejectSymlinks, WalkFromTargetToRoot) {
  TempDir t;
  const std::string& r = t.dir;
  ASSERT_EQ(::mkdir((t / "docs").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((t / "elsewhere").c_str(), 0755), 0);
  // docs/link points at a real directory inside the root and docs/dangling at nothing; both are
  // refused for being links, whatever they point at.
  ASSERT_EQ(::symlink((t / "elsewhere").c_str(), (t / "docs/link").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (t / "docs/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "docs/fifo").c_str(), 0600), 0);

  // Missing components are passed over; existing ones are plain.
  EXPECT_TRUE(RejectSymlinks(r, t / "docs/req/REQ-x.md").ok());
  EXPECT_TRUE(RejectSymlinks(r, t / "new/deeper/x").ok());
  // The target equal to the root passes the walk.
  EXPECT_TRUE(RejectSymlinks(r, r).ok());
  // A named pipe is not a reparse point.
  EXPECT_TRUE(RejectSymlinks(r, t / "docs/fifo").ok());

  // The first link on the way is named, not the target. A target outside the root, a relative one,
  // or the root with a trailing '/' is reported as an escape.
  const struct { std::string target; std::string want; } refused[] = {
      {t / "docs/link/x.md",
       "refusing reparse-point path \"" + t / "docs/link" + "\" (mode Lrwxrwxrwx)"},
      {t / "docs/link",
       "refusing reparse-point path \"" + t / "docs/link" + "\" (mode Lrwxrwxrwx)"},
      {t / "docs/dangling",
       "refusing reparse-point path \"" + t / "docs/dangling" + "\" (mode Lrwxrwxrwx)"},
      {"/other/x", "path \"/other/x\" escapes root"},
      {t / "docs/../../x", "path \"" + t / "docs/../../x" + "\" escapes root"},
      {"docs/x", "path \"docs/x\" escapes root"},
      {t.dir + "/", "path \"" + t.dir + "/\" escapes root"},
  };
  for (const auto& c : refused) {
    Status st = RejectSymlinks(r, c.target);
    ASSERT_FALSE(st.ok()) << c.target;
    EXPECT_EQ(st.error().message, c.want);
    EXPECT_TRUE(st.error().Is(ErrorKind::kRefused));
  }
}

TEST(PathguardRejectSymlinks, RootItselfIsExamined) {
  TempDir t;
  ASSERT_EQ(::mkdir((t / "real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real", (t / "alias").c_str()), 0);
  // The walk reaches the root string and lstats it, so the root given through a link is refused.
  Status st = RejectSymlinks(t / "alias", t / "alias/x");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message,
            "refusing reparse-point path \"" + t / "alias" + "\" (mode Lrwxrwxrwx)");

  // Resolving it first avoids the refusal.
  Result<std::string> root = ResolveRoot(t / "alias");
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(*root, t / "real");
  EXPECT_TRUE(RejectSymlinks(*root, *root + "/x").ok());
}

TEST(PathguardResolveRoot, Cases) {
  TempDir t;
  ASSERT_EQ(::symlink(t.dir.c_str(), (t / "self").c_str()), 0);
  // Through the self link, a "./" and a trailing slash resolve to the temp directory itself.
  // "later/../next" does not exist, so its cleaned absolute path is kept with the link still in
  // it.
  EXPECT_EQ(ResolveRoot(t / "self/./").value_or("?"), t.dir);
  // A directory that does not exist yet: its absolute path.
  EXPECT_EQ(ResolveRoot(t / "self/later/../next").value_or("?"), t / "self/next");

  // The working directory is saved here and restored before the result is checked.
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir((t / "self").c_str()), 0);
  ::unsetenv("PWD");
  // Inside the linked directory, "sub/.." becomes the link's path and resolves to t.dir.
  Result<std::string> rel = ResolveRoot("sub/..");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(rel.value_or("?"), t.dir);

  // Every blank string in the list, whatever its characters, is refused as empty.
  for (const char* blank : {"", " ", "\t\n", "\xe2\x80\x83"}) {
    Result<std::string> r = ResolveRoot(blank);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "guard root is empty");
  }
}

TEST(PathguardResolveRoot, NotAbsolutizable) {
  TempDir t;
  ASSERT_EQ(::mkdir((t / "gone").c_str(), 0755), 0);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The working directory is removed after entering it, so making "x\ty" absolute fails. The tab
  // is escaped in the quoted text, and the cause's kNotExist kind survives the wrapping.
  ASSERT_EQ(::chdir((t / "gone").c_str()), 0);
  ASSERT_EQ(::rmdir((t / "gone").c_str()), 0);
  ::unsetenv("PWD");
  Result<std::string> r = ResolveRoot("x\ty");
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "guard root \"x\\ty\" is not absolutizable: getwd: no such file or directory");
  EXPECT_TRUE(r.error().Is(ErrorKind::kNotExist));  // the cause is kept
}

TEST(PathguardReport, RefusalsArePrintedAndReturned) {
  TempDir t;
  testing::internal::CaptureStderr();
  // A passing check prints nothing, so only the refusal's line appears in the captured output.
  Status passed = RejectAndReport(t.dir, t / "ok.md");
  Status refused = RejectAndReport(t.dir, "/other/x");
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(passed.ok());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(printed, "vorlane: refusing write to /other/x: path \"/other/x\" escapes root\n");
  EXPECT_EQ(refused.error().message,
            "refusing write to /other/x: path \"/other/x\" escapes root");
  EXPECT_TRUE(refused.error().Is(ErrorKind::kRefused));
  ASSERT_NE(refused.error().cause, nullptr);
  EXPECT_EQ(refused.error().cause->message, "path \"/other/x\" escapes root");

  testing::internal::CaptureStderr();
  // RefuseUnverifiableRoot always yields an error, here for a root that was blank.
  Error e = RefuseUnverifiableRoot("/p/x.md", MakeError("guard root is empty"));
  printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed,
            "vorlane: refusing write to /p/x.md: cannot verify containment: guard root is empty\n");
  EXPECT_EQ(e.message, "refusing write to /p/x.md: cannot verify containment: guard root is empty");
  EXPECT_TRUE(e.Is(ErrorKind::kRefused));
}

TEST(PathguardReport, LstatFailuresOtherThanMissingRefuse) {
  // The test is skipped under the root account, since the permission error it needs would not
  // occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused";
  TempDir t;
  ASSERT_EQ(::mkdir((t / "locked").c_str(), 0755), 0);
  // Mode 0 on the directory makes lstat of anything inside fail with a permission error. That must
  // refuse the write rather than be passed over like a missing entry.
  ASSERT_EQ(::chmod((t / "locked").c_str(), 0), 0);
  Status st = RejectSymlinks(t.dir, t / "locked/x");
  ::chmod((t / "locked").c_str(), 0755);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "lstat " + t / "locked/x" + ": permission denied");
}

}  // namespace
}  // namespace vorlane::pathguard
