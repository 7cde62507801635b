#include "pathguard/write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"

namespace vorlane::pathguard {

namespace {

// 16 hex digits from the kernel's generator (clock and pid as fallback).
std::string RandomPart() {
  uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof v)) {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    static uint64_t counter = 0;
    v = (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ static_cast<uint64_t>(ts.tv_sec) ^
        (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
  }
  return std::to_string(v);
}

Error NotRegular(const std::string& target, mode_t m) {
  return MakeError("refusing to write non-regular file " + text::Quote(target) + " (mode " +
                       fs::ModeString(m) + ")",
                   ErrorKind::kNotRegular);
}

}  // namespace

std::function<int(int fd, std::string_view data)> atomicWriteData = fs::WriteAll;

namespace {

/// Holds off the signals that end a process at a user's or a system's
/// request (interrupt, termination, hang-up) while it lives: a replacement
/// then either completes or never starts, and a signal that arrived in
/// between is delivered once the file is in place.
class DeferTermination {
 public:
  DeferTermination() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    active_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
  }
  ~DeferTermination() {
    if (active_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  DeferTermination(const DeferTermination&) = delete;
  DeferTermination& operator=(const DeferTermination&) = delete;

 private:
  sigset_t old_;
  bool active_ = false;
};

}  // namespace

Status AtomicWrite(const std::string& target, std::string_view data, mode_t mode) {
  DeferTermination defer;
  const std::string dir = path::Dir(target);
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path::Join(dir, ".vorlane-tmp-" + RandomPart());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return fs::ErrnoError("open", tmp, errno);
  }
  if (fd < 0) return fs::ErrnoError("open", tmp, EEXIST);

  // From here on the temporary name is removed on every way out.
  auto fail = [&](Error e) -> Status {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  if (::fchmod(fd, mode) != 0) return fail(fs::ErrnoError("chmod", tmp, errno));
  if (int err = atomicWriteData(fd, data); err != 0)
    return fail(fs::ErrnoError("write", tmp, err));
  if (::fsync(fd) != 0) return fail(fs::ErrnoError("sync", tmp, errno));
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) return fail(fs::ErrnoError("close", tmp, errno));

  // Replace only a regular file: a directory, pipe or link that appeared
  // at the target since the check is left alone.
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(NotRegular(target, st.st_mode));
  } else if (errno != ENOENT) {
    return fail(fs::ErrnoError("lstat", target, errno));
  }
  Status renamed = fs::Rename(tmp, target);
  if (!renamed.ok()) return fail(std::move(renamed).take_error());
  return Status::Ok();
}

Status GuardedWrite(const std::string& root, const std::string& target, std::string_view data,
                    mode_t mode) {
  Status checked = RejectAndReport(root, target);
  if (!checked.ok()) return checked;
  Status made = fs::MkdirAll(path::Dir(target), 0700);
  if (!made.ok()) return made;
  return AtomicWrite(target, data, mode);
}

Status WriteInPlace(const std::string& root, const std::string& target, std::string_view data,
                    mode_t mode, WriteMode how) {
  Status checked = RejectAndReport(root, target);
  if (!checked.ok()) return checked;

  // Refuse a non-regular entry before opening it at all (opening a device
  // can have effects of its own); the check after open closes the race.
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (how == WriteMode::kExclusive) return fs::ErrnoError("open", target, EEXIST);
    return NotRegular(target, st.st_mode);
  }
  // Rewriting a document must never leave it half written (an interrupt, a
  // full disk): the new text replaces it whole, with the mode it had. A file
  // the user made read-only stays refused, as truncating it would be.
  if (how == WriteMode::kTruncate && exists) {
    if (::access(target.c_str(), W_OK) != 0) return fs::ErrnoError("open", target, errno);
    return AtomicWrite(target, data, st.st_mode & 07777);
  }

  const int base = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int extra = how == WriteMode::kAppend ? O_APPEND : how == WriteMode::kTruncate ? O_TRUNC : 0;
  int fd = -1;
  bool created = false;
  // Try to create first so we know whether the mode is ours to set; when
  // the file exists open it as it is. Retry if it vanishes in between.
  for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
    fd = ::open(target.c_str(), base | O_CREAT | O_EXCL | extra, mode);
    if (fd >= 0) {
      created = true;
      break;
    }
    int err = errno;
    if (err == EINTR) continue;
    if (err != EEXIST || how == WriteMode::kExclusive) return fs::ErrnoError("open", target, err);
    fd = ::open(target.c_str(), base | extra);
    if (fd >= 0) break;
    err = errno;
    if (err == ENOENT || err == EINTR) continue;
    if (err == ENXIO && ::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return NotRegular(target, st.st_mode);  // a pipe without a reader
    return fs::ErrnoError("open", target, err);
  }
  if (fd < 0) return fs::ErrnoError("open", target, ENOENT);

  auto fail = [&](Error e) -> Status {
    ::close(fd);
    return e;
  };
  if (::fstat(fd, &st) != 0) return fail(fs::ErrnoError("stat", target, errno));
  if (!S_ISREG(st.st_mode)) return fail(NotRegular(target, st.st_mode));
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
    return fail(fs::ErrnoError("fcntl", target, errno));
  if (created && ::fchmod(fd, mode) != 0) return fail(fs::ErrnoError("chmod", target, errno));
  // One write call first: with O_APPEND a line then lands whole even when
  // other processes append to the same file.
  if (int err = fs::WriteAll(fd, data); err != 0)
    return fail(fs::ErrnoError("write", target, err));
  if (::close(fd) != 0) return fs::ErrnoError("close", target, errno);
  return Status::Ok();
}

}  // namespace vorlane::pathguard
