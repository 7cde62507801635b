/*
 * Exercises the fs wrappers against a real temporary directory: error texts of the form "<op>
 * <path>: <reason>" and their ErrorKind, directory listings sorted by bytes and built from lstat,
 * modes set exactly whatever the umask, Getwd's use of $PWD, and link handling in Exists, Stat and
 * Lstat. Tests that change process-wide state (working directory, environment, directory
 * permissions) undo it before their expectations run, so a failing check cannot leave that state
 * changed. The permission tests skip under root, because root passes those checks.
 */
#include "base/fs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::fs {
namespace {

using testutil::TempDir;
using testutil::Umask;

// Each expected string is made of letters for the file type and for the setuid, setgid and sticky
// bits, followed by the nine permission characters. A plain regular file shows '-', and the type
// 0170000, which matches none of the known types, shows '?'.
TEST(FsModeString, Table) {
  const std::pair<uint32_t, const char*> cases[] = {
      {S_IFREG | 0644, "-rw-r--r--"}, {S_IFDIR | 0755, "drwxr-xr-x"},
      {S_IFLNK | 0777, "Lrwxrwxrwx"}, {S_IFIFO | 0600, "prw-------"},
      {S_IFSOCK | 0755, "Srwxr-xr-x"}, {S_IFBLK | 0660, "Drw-rw----"},
      {S_IFCHR | 0666, "Dcrw-rw-rw-"}, {S_IFDIR | S_ISVTX | 0777, "dtrwxrwxrwx"},
      {S_IFREG | S_ISUID | 0755, "urwxr-xr-x"}, {S_IFREG | S_ISGID | 0750, "grwxr-x---"},
      {S_IFCHR | S_ISUID | 0600, "Ducrw-------"}, {S_IFREG, "----------"},
      {0170000 | 0644, "?rw-r--r--"},
  };
  // The mode is printed in octal so that a failure names the case that broke.
  for (const auto& [mode, want] : cases) EXPECT_EQ(ModeString(mode), want) << std::oct << mode;
}

TEST(FsErrors, GoLikeTextsAndKinds) {
  TempDir t;
  Result<std::string> missing = ReadRegularFile(t / "x/y");
  ASSERT_FALSE(missing.ok());
  // A missing parent directory fails like a missing file: the open step is named, and the error
  // kind is kNotExist.
  EXPECT_EQ(missing.error().message, "open " + t / "x/y" + ": no such file or directory");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));

  // Only regular files are read: a directory or a named pipe is refused at
  // once (the pipe is never waited on); the named form says which path.
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
  // t.dir is the temporary directory itself, so this loop checks one directory and one FIFO.
  for (const std::string& p : {t.dir, t / "pipe"}) {
    Result<std::string> refused = ReadRegularFile(p);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "not a regular file");
    EXPECT_TRUE(refused.error().Is(ErrorKind::kNotRegular));
    // The named variant prefixes "read <path>: " to the same bare message.
    EXPECT_EQ(ReadRegularFileNamed(p).error().message, "read " + p + ": not a regular file");
  }

  Result<FileInfo> st = Lstat(t / "none");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "lstat " + t / "none" + ": no such file or directory");
  EXPECT_EQ(Stat(t / "none").error().message, "stat " + t / "none" + ": no such file or directory");

  ASSERT_TRUE(WriteFile(t / "f", "data", 0644).ok());
  // MkdirAll on a path that is an existing regular file fails instead of succeeding silently.
  Status over = MkdirAll(t / "f", 0755);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "mkdir " + t / "f" + ": not a directory");
  Status under = MkdirAll(t / "f/sub", 0755);
  ASSERT_FALSE(under.ok());
  // When a parent is the obstacle, the error names that component rather than the full path that
  // was asked for.
  EXPECT_EQ(under.error().message, "mkdir " + t / "f" + ": not a directory");  // the culprit

  Status rm = Remove(t / "none");
  ASSERT_FALSE(rm.ok());
  EXPECT_EQ(rm.error().message, "remove " + t / "none" + ": no such file or directory");
  ASSERT_TRUE(MkdirAll(t / "full/x", 0755).ok());
  // Remove does not recurse; a non-empty directory reports the system's reason.
  EXPECT_EQ(Remove(t / "full").error().message, "remove " + t / "full" + ": directory not empty");

  Status mv = Rename(t / "none", t / "other");
  // The rename text names both paths, separated by one space.
  EXPECT_EQ(mv.error().message,
            "rename " + t / "none" + " " + t / "other" + ": no such file or directory");

  ASSERT_TRUE(WriteFile(t / "e", "", 0644).ok());
  // WriteFile does not create missing parent directories.
  Status excl = WriteFile(t / "nodir/e", "", 0644);
  EXPECT_TRUE(excl.error().Is(ErrorKind::kNotExist));
}

TEST(FsErrors, PermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused";
  TempDir t;
  ASSERT_TRUE(MkdirAll(t / "locked", 0755).ok());
  ASSERT_TRUE(WriteFile(t / "locked/f", "x", 0644).ok());
  ASSERT_EQ(::chmod((t / "locked").c_str(), 0), 0);
  // The mode is restored straight after the call and before any ASSERT, since an ASSERT returns
  // early and would leave the directory unsearchable.
  Result<FileInfo> st = Lstat(t / "locked/f");
  ::chmod((t / "locked").c_str(), 0755);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "lstat " + t / "locked/f" + ": permission denied");
  EXPECT_TRUE(st.error().Is(ErrorKind::kPermission));
}

TEST(FsReadDir, SortedByBytesWithLstatInfo) {
  TempDir t;
  // These names sort differently by bytes than by case-insensitive order: "B" (0x42) < "_" (0x5f)
  // < "a" (0x61), a name sorts before any longer name it is a prefix of, and a first byte above
  // 0x7f puts a name after every ASCII name.
  for (const char* name : {"b", "a", "B", "_", "a.b", "\xc3\xa9"})
    ASSERT_TRUE(WriteFile(t / name, "12345", 0600).ok());
  ASSERT_TRUE(MkdirAll(t / "dir", 0755).ok());
  // The link target does not exist, so only an lstat-based listing can describe this entry.
  ASSERT_EQ(::symlink("dangling", (t / "link").c_str()), 0);

  Result<std::vector<FileInfo>> entries = ReadDir(t.dir);
  ASSERT_TRUE(entries.ok());
  std::vector<std::string> names;
  for (const FileInfo& e : *entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "_", "a", "a.b", "b", "dir", "link",
                                             "\xc3\xa9"}));
  // Index 0 is "B", written with five bytes.
  EXPECT_EQ((*entries)[0].size, 5);
  EXPECT_TRUE((*entries)[0].is_regular());
  EXPECT_TRUE((*entries)[5].is_dir());
  EXPECT_TRUE((*entries)[6].is_symlink());  // not followed, even when dangling

  EXPECT_EQ(ReadDir(t / "none").error().message,
            "open " + t / "none" + ": no such file or directory");
  // Listing a regular file is an error, not an empty list.
  EXPECT_FALSE(ReadDir(t / "a").ok());

  // The listing's own entry types give the same names and types.
  Result<std::vector<FileInfo>> typed = ReadDirTypes(t.dir);
  ASSERT_TRUE(typed.ok());
  ASSERT_EQ(typed->size(), entries->size());
  for (size_t i = 0; i < typed->size(); ++i) {
    EXPECT_EQ((*typed)[i].name, (*entries)[i].name);
    // Only the file-type bits are compared, since permission bits are not compared here.
    EXPECT_EQ((*typed)[i].mode & S_IFMT, (*entries)[i].mode & S_IFMT) << (*typed)[i].name;
  }
  // Both listings fail with exactly the same text for a missing path and for a non-directory.
  EXPECT_EQ(ReadDirTypes(t / "none").error().message, ReadDir(t / "none").error().message);
  EXPECT_EQ(ReadDirTypes(t / "a").error().message, ReadDir(t / "a").error().message);
}

TEST(FsReadDir, EntriesThatCannotBeExaminedFailBothListings) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused";
  TempDir t;
  ASSERT_TRUE(MkdirAll(t / "d", 0755).ok());
  ASSERT_TRUE(WriteFile(t / "d/a", "", 0600).ok());
  // Mode 0444 lets the names be read but not examined, so the lstat of the first entry fails. Both
  // listings surface that lstat error rather than returning partial results.
  ASSERT_EQ(::chmod((t / "d").c_str(), 0444), 0);  // listable, not searchable
  Result<std::vector<FileInfo>> full = ReadDir(t / "d");
  Result<std::vector<FileInfo>> typed = ReadDirTypes(t / "d");
  ::chmod((t / "d").c_str(), 0755);
  ASSERT_FALSE(full.ok());
  ASSERT_FALSE(typed.ok());
  EXPECT_EQ(typed.error().message, "lstat " + t / "d/a" + ": permission denied");
  EXPECT_EQ(typed.error().message, full.error().message);
}

TEST(FsModes, SetExactlyWhateverTheUmask) {
  TempDir t;
  // Under umask 0077, modes 0755 only come out if MkdirAll sets each new directory's mode
  // explicitly.
  Umask strict(0077);
  ASSERT_TRUE(MkdirAll(t / "p/q/r", 0755).ok());
  for (const char* d : {"p", "p/q", "p/q/r"}) {
    Result<FileInfo> st = Stat(t / d);
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(st->mode & 07777, 0755u) << d;
  }
  // An existing directory keeps its mode.
  ASSERT_EQ(::chmod((t / "p").c_str(), 0711), 0);
  // Only the new leaf gets 0700; the existing "p" keeps the 0711 it was given.
  ASSERT_TRUE(MkdirAll(t / "p/q/s", 0700).ok());
  EXPECT_EQ(Stat(t / "p")->mode & 07777, 0711u);
  EXPECT_EQ(Stat(t / "p/q/s")->mode & 07777, 0700u);
  // Trailing separators and an existing path are fine.
  EXPECT_TRUE(MkdirAll(t / "p/q/r/", 0755).ok());

  Umask lax(0);
  ASSERT_TRUE(WriteFile(t / "f", "one", 0640).ok());
  EXPECT_EQ(Stat(t / "f")->mode & 07777, 0640u);
  // Rewriting truncates and sets the mode again.
  ASSERT_TRUE(WriteFile(t / "f", "2", 0600).ok());
  EXPECT_EQ(ReadRegularFile(t / "f").value_or("?"), "2");
  EXPECT_EQ(Stat(t / "f")->mode & 07777, 0600u);
}

TEST(FsGetwd, PrefersPwdOnlyWhenItIsTheSameDirectory) {
  TempDir t;
  ASSERT_TRUE(MkdirAll(t / "real", 0755).ok());
  ASSERT_EQ(::symlink("real", (t / "via").c_str()), 0);
  // The working directory and PWD are process-wide, so both are saved and restored before any
  // expectation.
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  const char* old_pwd = std::getenv("PWD");
  std::string saved_pwd = old_pwd ? old_pwd : "";
  ASSERT_EQ(::chdir((t / "via").c_str()), 0);
  ::setenv("PWD", (t / "via").c_str(), 1);
  // PWD names the current directory through the symlink, so Getwd returns that spelling rather
  // than "real".
  Result<std::string> via = Getwd();
  ::setenv("PWD", t.dir.c_str(), 1);  // stale: names another directory
  Result<std::string> stale = Getwd();
  ::unsetenv("PWD");
  Result<std::string> bare = Getwd();
  ASSERT_EQ(::chdir(old), 0);
  // PWD is put back only if it was set before; otherwise it stays unset.
  if (old_pwd) ::setenv("PWD", saved_pwd.c_str(), 1);
  EXPECT_EQ(via.value_or("?"), t / "via");
  EXPECT_EQ(stale.value_or("?"), t / "real");
  EXPECT_EQ(bare.value_or("?"), t / "real");
}

TEST(FsExists, DoesNotFollowLinks) {
  TempDir t;
  ASSERT_EQ(::symlink("nowhere", (t / "dangling").c_str()), 0);
  // Exists reports the link itself, not its target.
  EXPECT_TRUE(Exists(t / "dangling"));
  EXPECT_FALSE(Exists(t / "nowhere"));
  EXPECT_FALSE(Stat(t / "dangling").ok());
  EXPECT_TRUE(Lstat(t / "dangling")->is_symlink());
  // The name field holds the last element of the path, not the whole path.
  EXPECT_EQ(Lstat(t / "dangling")->name, "dangling");
}

}  // namespace
}  // namespace vorlane::fs
