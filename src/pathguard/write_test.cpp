/*
 * Tests the pathguard writers against a real temporary directory: GuardedWrite for exact modes
 * under several umasks and for refusals that create nothing, AtomicWrite for failures at each
 * stage that keep the target and remove the temporary file, and WriteInPlace for its three open
 * modes and its refusal of pipes, folders and links. Failures are forced with a folder, pipe or
 * link at the target, a file-size limit, a read-only directory, and a forked child that signals
 * itself midway through the write via the replaceable atomicWriteData hook. Each test lists the
 * directory afterwards so that a stray temporary file shows up.
 */
#include "pathguard/write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>

#include "base/fs.h"
#include "base/testutil.h"

namespace vorlane::pathguard {
namespace {

using testutil::Umask;

// A temporary directory whose folders can be listed.
struct TempDir : testutil::TempDir {
  // Names in the directory `rel`, sorted.
  std::vector<std::string> List(const std::string& rel = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(*this / rel))
      names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before being compared with
    // a literal vector.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Uses lstat so a link reports its own mode, not its target's. Masking with 07777 keeps the
// permission and special bits, so a 0644 regular file yields 0644.
mode_t ModeOf(const std::string& p) {
  struct stat st;
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Runs `f` with standard error captured; returns what it printed.
template <typename F>
std::string Quiet(F f) {
  // The refusal reports printed by GuardedWrite and WriteInPlace are checked through googletest's
  // internal stderr capture.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(PathguardGuardedWrite, WritesWithExactModesAndNoTempLeft) {
  TempDir t;
  // Modes are checked under three umasks. Under umask 0277 a filtered 0644 would become 0400, so
  // matching results show the modes are set exactly.
  for (mode_t umask_value : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    Umask u(umask_value);
    // Removing the tree each round makes GuardedWrite create both parent directories again, so the
    // 0700 check on state covers every umask.
    std::filesystem::remove_all(t / "state");
    ASSERT_TRUE(GuardedWrite(t.dir, t / "state/deep/s.json", "{}\n", 0644).ok());
    EXPECT_EQ(t.Read("state/deep/s.json"), "{}\n");
    EXPECT_EQ(ModeOf(t / "state/deep/s.json"), 0644u) << std::oct << umask_value;
    EXPECT_EQ(ModeOf(t / "state"), 0700u) << std::oct << umask_value;
    // Only s.json is left, so the temporary file was renamed and not left behind.
    EXPECT_EQ(t.List("state/deep"), std::vector<std::string>{"s.json"});
  }
  // Replacing: new content and mode, still no temporary file.
  ASSERT_TRUE(GuardedWrite(t.dir, t / "state/deep/s.json", "v2", 0600).ok());
  EXPECT_EQ(t.Read("state/deep/s.json"), "v2");
  EXPECT_EQ(ModeOf(t / "state/deep/s.json"), 0600u);
  EXPECT_EQ(t.List("state/deep"), std::vector<std::string>{"s.json"});
  // Empty data still yields a file with exactly the requested mode.
  ASSERT_TRUE(GuardedWrite(t.dir, t / "empty", "", 0755).ok());
  EXPECT_EQ(ModeOf(t / "empty"), 0755u);
}

TEST(PathguardGuardedWrite, RefusalsWriteNothing) {
  TempDir t;
  ASSERT_EQ(::mkdir((t / "root").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((t / "outside").c_str(), 0755), 0);
  // root/link points outside the root, so a write through it must be refused before anything
  // appears in outside.
  ASSERT_EQ(::symlink((t / "outside").c_str(), (t / "root/link").c_str()), 0);
  const std::string root = t / "root";

  Status st = Status::Ok();
  std::string printed = Quiet([&] { st = GuardedWrite(root, root + "/link/x.md", "x", 0644); });
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().Is(ErrorKind::kRefused));
  // The report names the first offending component, which is the link itself, and shows its mode
  // with a leading L.
  EXPECT_EQ(printed, "vorlane: refusing write to " + root + "/link/x.md: refusing reparse-point path \"" +
                         root + "/link\" (mode Lrwxrwxrwx)\n");
  EXPECT_TRUE(t.List("outside").empty());

  // A plain target outside the root, with no link involved, is refused as well.
  printed = Quiet([&] { st = GuardedWrite(root, t / "outside/y", "y", 0644); });
  EXPECT_FALSE(st.ok());
  EXPECT_TRUE(t.List("outside").empty());
  // Nothing was created on the way either.
  printed = Quiet([&] { st = GuardedWrite(root, t / "elsewhere/new/z", "z", 0644); });
  EXPECT_FALSE(st.ok());
  // The refusal comes before any parent directory is created, so elsewhere is never made.
  EXPECT_FALSE(std::filesystem::exists(t / "elsewhere"));
}

TEST(PathguardAtomicWrite, FailureKeepsTargetAndRemovesTemp) {
  TempDir t;
  // A directory at the target: refused before the rename, temp removed.
  ASSERT_EQ(::mkdir((t / "dir").c_str(), 0755), 0);
  // AtomicWrite runs no containment check, so these paths need no root.
  Status st = AtomicWrite(t / "dir", "x", 0644);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().Is(ErrorKind::kNotRegular));
  EXPECT_EQ(st.error().message,
            "refusing to write non-regular file \"" + t / "dir" + "\" (mode drwxr-xr-x)");
  // Only the folder is listed, so the temporary file was removed after the refusal.
  EXPECT_EQ(t.List(), std::vector<std::string>{"dir"});

  // A pipe or a link swapped in at the target is not replaced.
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  EXPECT_TRUE(AtomicWrite(t / "fifo", "x", 0644).error().Is(ErrorKind::kNotRegular));
  std::ofstream(t / "real") << "keep";
  ASSERT_EQ(::symlink("real", (t / "link").c_str()), 0);
  // The link is checked as itself, not followed. As a result, real keeps its content and the link
  // is not replaced by a file.
  EXPECT_TRUE(AtomicWrite(t / "link", "x", 0644).error().Is(ErrorKind::kNotRegular));
  EXPECT_EQ(t.Read("real"), "keep");
  EXPECT_EQ(t.List(), (std::vector<std::string>{"dir", "fifo", "link", "real"}));

  // The directory of the target is missing: the open fails, nothing left.
  EXPECT_TRUE(AtomicWrite(t / "none/x", "x", 0644).error().Is(ErrorKind::kNotExist));
}

TEST(PathguardAtomicWrite, FailedWriteLeavesTargetUnchangedAndNoTemp) {
  TempDir t;
  std::ofstream(t / "f") << "old";
  // A file size limit makes the write fail after the temporary file exists.
  struct rlimit old_limit;
  // The old limit and handler are saved and restored right after the call, before any assertion
  // could return early with them still in force.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct sigaction ignore = {}, old_action;
  // Ignoring SIGXFSZ makes the oversized write fail with an error instead of killing the test
  // process.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit small = old_limit;
  // A 16-byte limit lets the temporary file be created but makes the 4096-byte write fail partway.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Status st = AtomicWrite(t / "f", std::string(4096, 'n'), 0644);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &old_action, nullptr);
  ASSERT_FALSE(st.ok());
  // The message of the failed write carries the error text.
  EXPECT_NE(st.error().message.find("file too large"), std::string::npos) << st.error().message;
  EXPECT_EQ(t.Read("f"), "old");
  EXPECT_EQ(t.List(), std::vector<std::string>{"f"});
}

// A termination signal that arrives while a file is being replaced ends the
// process only once the new file is in place: never a half-written file,
// never a temporary one left behind.
TEST(PathguardAtomicWrite, SignalDuringTheWriteWaitsForTheReplacement) {
  // Each of the three signals that AtomicWrite holds off is tried in its own child, with a fresh
  // directory.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir t;
    std::ofstream(t / "f") << "old";
    const std::string next(8192, 'n');
    // The signal has to end a process, so it is raised in a forked child while the parent only
    // inspects the outcome.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(sig, SIG_DFL);
      // The hook writes half the data, signals itself, then writes the rest. If the signal were
      // not held off, the child would die with only half the data in the temporary file.
      atomicWriteData = [sig](int fd, std::string_view data) {
        int err = fs::WriteAll(fd, data.substr(0, data.size() / 2));
        ::kill(::getpid(), sig);  // held off until the rename is done
        return err != 0 ? err : fs::WriteAll(fd, data.substr(data.size() / 2));
      };
      Status st = AtomicWrite(t / "f", next, 0644);
      ::_exit(st.ok() ? 0 : 3);  // reached only if the signal was lost
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by this very signal shows it was delivered late. Had it been lost, the child would
    // have left through _exit instead.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    // All 8192 bytes are in place and no temporary file remains.
    EXPECT_EQ(t.Read("f"), next);
    EXPECT_EQ(t.List(), std::vector<std::string>{"f"});
  }
}

TEST(PathguardAtomicWrite, UncreatableTempIsAnError) {
  // Root can create files in a 0555 directory, so the temporary file would not fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  TempDir t;
  std::ofstream(t / "f") << "old";
  // In a read-only directory the temporary file cannot be created. Permissions are restored before
  // the assertions so the directory can still be cleaned up.
  ASSERT_EQ(::chmod(t.dir.c_str(), 0555), 0);
  Status st = AtomicWrite(t / "f", "new", 0644);
  ::chmod(t.dir.c_str(), 0755);
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(st.error().Is(ErrorKind::kPermission));
  EXPECT_EQ(t.Read("f"), "old");
  EXPECT_EQ(t.List(), std::vector<std::string>{"f"});
}

TEST(PathguardWriteInPlace, ModesCreateTruncateAppendExclusive) {
  TempDir t;
  // Umask 077 would strip group and other bits, so the 0644 and 0755 results show the requested
  // mode is applied exactly.
  Umask u(077);
  const std::string p = t / "log.txt";
  ASSERT_TRUE(WriteInPlace(t.dir, p, "one\n", 0644, WriteMode::kAppend).ok());
  EXPECT_EQ(ModeOf(p), 0644u);
  // Appending with 0600 to an existing file leaves its 0644 mode alone.
  ASSERT_TRUE(WriteInPlace(t.dir, p, "two\n", 0600, WriteMode::kAppend).ok());
  EXPECT_EQ(t.Read("log.txt"), "one\ntwo\n");
  EXPECT_EQ(ModeOf(p), 0644u);  // an existing file keeps its mode

  // kTruncate replaces the content but keeps the existing 0644, not the requested 0600.
  ASSERT_TRUE(WriteInPlace(t.dir, p, "fresh", 0600, WriteMode::kTruncate).ok());
  EXPECT_EQ(t.Read("log.txt"), "fresh");
  EXPECT_EQ(ModeOf(p), 0644u);

  Status excl = WriteInPlace(t.dir, p, "x", 0600, WriteMode::kExclusive);
  ASSERT_FALSE(excl.ok());
  EXPECT_TRUE(excl.error().Is(ErrorKind::kExist));
  EXPECT_EQ(excl.error().message, "open " + p + ": file exists");
  EXPECT_EQ(t.Read("log.txt"), "fresh");

  ASSERT_TRUE(WriteInPlace(t.dir, t / "new.sh", "#!/bin/sh\n", 0755, WriteMode::kExclusive).ok());
  EXPECT_EQ(ModeOf(t / "new.sh"), 0755u);

  // The parent directory must already exist, because WriteInPlace does not create it.
  EXPECT_TRUE(WriteInPlace(t.dir, t / "nodir/x", "x", 0644, WriteMode::kTruncate)
                  .error()
                  .Is(ErrorKind::kNotExist));
}

TEST(PathguardWriteInPlace, RefusesIrregularTargetsWithoutFollowingOrBlocking) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  std::ofstream(t / "secret") << "keep";
  ASSERT_EQ(::symlink("secret", (t / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((t / "dir").c_str(), 0755), 0);

  // Only kTruncate and kAppend are looped over. kExclusive is checked below, since it fails with
  // kExist on any existing entry.
  for (WriteMode how : {WriteMode::kTruncate, WriteMode::kAppend}) {
    // No reader on the pipe: a blocking open would hang here for ever.
    Status fifo = WriteInPlace(t.dir, t / "fifo", "x", 0644, how);
    ASSERT_FALSE(fifo.ok());
    EXPECT_TRUE(fifo.error().Is(ErrorKind::kNotRegular));
    EXPECT_EQ(fifo.error().message,
              "refusing to write non-regular file \"" + t / "fifo" + "\" (mode prw-------)");

    Status dir = WriteInPlace(t.dir, t / "dir", "x", 0644, how);
    EXPECT_TRUE(dir.error().Is(ErrorKind::kNotRegular));

    Status link = Status::Ok();
    // A link at the target is refused as kRefused with a printed report, before anything is
    // written.
    std::string printed = Quiet([&] { link = WriteInPlace(t.dir, t / "link", "x", 0644, how); });
    ASSERT_FALSE(link.ok());
    EXPECT_TRUE(link.error().Is(ErrorKind::kRefused));
    EXPECT_FALSE(printed.empty());
  }
  // kExclusive fails with kExist on the existing pipe before its type is looked at.
  EXPECT_TRUE(WriteInPlace(t.dir, t / "fifo", "x", 0644, WriteMode::kExclusive)
                  .error()
                  .Is(ErrorKind::kExist));
  // No mode wrote through the link into secret.
  EXPECT_EQ(t.Read("secret"), "keep");
}

TEST(PathguardWriteInPlace, PipeWithAReaderReceivesNothing) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  // A nonblocking reader lets a writer's open of the pipe succeed, so a refusal here comes from
  // the file-type check and not from a failed open.
  int reader = ::open((t / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Status st = WriteInPlace(t.dir, t / "fifo", "leak", 0644, WriteMode::kAppend);
  char buf[8];
  // On an empty pipe, read returns 0 or -1, so a value of at most 0 means nothing reached it.
  ssize_t got = ::read(reader, buf, sizeof buf);
  ::close(reader);
  EXPECT_TRUE(st.error().Is(ErrorKind::kNotRegular));
  EXPECT_LE(got, 0);
}

}  // namespace
}  // namespace vorlane::pathguard
