#pragma once
// Thin wrappers over the POSIX file calls. Error texts read
// "<op> <path>: <reason>", e.g. "open /x/y: no such file or directory";
// ENOENT, EEXIST and EACCES/EPERM map to kNotExist, kExist, kPermission.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::fs {

/// What stat/lstat report about one file.
struct FileInfo {
  std::string name;  ///< last element of the path (the entry name in ReadDir)
  uint32_t mode = 0; ///< st_mode: type bits and permission bits
  int64_t size = 0;
  int64_t mtime_sec = 0;
  int64_t mtime_nsec = 0;
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool is_dir() const;
  bool is_regular() const;
  bool is_symlink() const;
};

/// The errno text as in error messages: "no such file or directory".
std::string ErrnoText(int errnum);

/// The error for a failed system call `op` on `path` with `errnum`.
Error ErrnoError(std::string_view op, std::string_view path, int errnum);

/// Information about `p`, following symbolic links.
Result<FileInfo> Stat(const std::string& p);

/// Information about `p` itself: a final symbolic link is not followed.
Result<FileInfo> Lstat(const std::string& p);

/// True when lstat of `p` succeeds.
bool Exists(const std::string& p);

/// A file descriptor opened read-only; closed when the value is destroyed.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept : size_hint_(other.size_hint_) { fd_ = other.release(); }
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  /// The size the file had when it was opened (0 when unknown).
  size_t size_hint() const { return size_hint_; }
  void set_size_hint(size_t n) { size_hint_ = n; }
  /// Gives up ownership of the descriptor.
  int release();

 private:
  int fd_ = -1;
  size_t size_hint_ = 0;
};

/// Opens `path` read-only and non-blocking (following symbolic links,
/// never becoming the controlling terminal) and checks on the descriptor
/// that it is a regular file, so a named pipe, a device or a directory is
/// never waited on or read. Fails with "open <path>: <reason>" when the
/// open fails, with the status error when fstat fails, and with "not a
/// regular file" (kNotRegular, no path) for anything but a regular file.
Result<OpenFile> OpenRegularFile(const std::string& path);

/// The whole content of the regular file `path`: the one way the program
/// reads a file that a user, a repository or a harness controls, so that a
/// named pipe, a device or a directory in its place is refused at once
/// instead of hanging or flooding the command (see OpenRegularFile for the
/// failures; a read failure gives "read <path>: <reason>").
Result<std::string> ReadRegularFile(const std::string& path);

/// ReadRegularFile for a command that reports the error as it stands: the
/// refusal of anything but a regular file names the path, as the system's
/// errors do ("read <path>: not a regular file", kNotRegular).
Result<std::string> ReadRegularFileNamed(const std::string& path);

/// The entries of `dir` except "." and "..", sorted by name bytes; each
/// FileInfo comes from lstat.
Result<std::vector<FileInfo>> ReadDir(const std::string& dir);

/// ReadDir for callers that only need each entry's name and type: the type
/// comes from the listing itself, so an entry costs no lstat unless the
/// file system does not report types. Only `name` and the type bits of
/// `mode` are meant to be read. Fails as ReadDir does, also when the
/// entries cannot be examined (the first one is always lstat'ed).
Result<std::vector<FileInfo>> ReadDirTypes(const std::string& dir);

/// Creates `p` and any missing parents; each directory it creates gets
/// exactly `mode` (chmod after mkdir, so the umask does not decide).
/// Succeeds when `p` already is a directory.
Status MkdirAll(const std::string& p, mode_t mode);

/// Removes the file or empty directory `p`.
Status Remove(const std::string& p);

/// Renames `a` to `b` (replacing `b`).
Status Rename(const std::string& a, const std::string& b);

/// The current working directory.
Result<std::string> Getwd();

/// A mode written like Go's FileMode.String: a type letter (d directory,
/// L symbolic link, p named pipe, S socket, D device, Dc character device,
/// ? irregular) or '-' for a regular file, then rwxrwxrwx with dashes.
std::string ModeString(uint32_t st_mode);

/// Writes all of `data` to the open descriptor `fd`, writing again after
/// short writes and interruptions. 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view data);

/// Creates or truncates `p` and writes `data`, setting its mode to exactly
/// `mode`. No containment check: for callers that already checked `p`.
Status WriteFile(const std::string& p, std::string_view data, mode_t mode);

}  // namespace vorlane::fs
