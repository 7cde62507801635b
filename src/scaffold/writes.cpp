/*
 * Path-guarded helpers for the scaffold writers. ensureDir checks a folder and then creates it.
 * setMode changes a mode through a descriptor opened without following links. readIfPresent tells
 * an absent file from an unreadable one. ChdirBack restores the working directory when its scope
 * ends.
 */
#include "scaffold/writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "base/fs.h"
#include "base/path.h"
#include "pathguard/guard.h"

namespace vorlane::scaffold {

Status ensureDir(const std::string& root, std::string_view rel) {
  const std::string dir = path::Join(root, rel);
  if (Status s = pathguard::RejectAndReport(root, dir); !s.ok()) return s;
  return fs::MkdirAll(dir, 0755);
}

Status setMode(const std::string& p, mode_t mode) {
  // O_NOFOLLOW makes open fail on a symbolic link, and O_NONBLOCK keeps it from blocking on a FIFO
  // before fstat rejects it. fchmod then acts on the very file that was checked.
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fs::ErrnoError("chmod", p, errno);
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (::fchmod(fd, mode) != 0)
    err = errno;
  ::close(fd);
  if (err != 0) return fs::ErrnoError("chmod", p, err);
  return Status::Ok();
}

ChdirBack::~ChdirBack() {
  if (!to_.empty()) (void)!::chdir(to_.c_str());
}

Result<std::optional<std::string>> readIfPresent(const std::string& root, const std::string& p) {
  if (Status s = pathguard::RejectAndReport(root, p); !s.ok()) return std::move(s).take_error();
  Result<fs::FileInfo> info = fs::Lstat(p);
  // Only a not-exist result from Lstat means absent. Any other Lstat error falls through to the
  // read, which reports its own error.
  if (!info.ok() && info.error().kind == ErrorKind::kNotExist) return std::optional<std::string>();
  VORLANE_TRY(text, fs::ReadRegularFileNamed(p));
  return std::optional<std::string>(std::move(text));
}

}  // namespace vorlane::scaffold
