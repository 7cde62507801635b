#include "base/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/path.h"

namespace vorlane::fs {

namespace {

FileInfo FromStat(std::string name, const struct stat& st) {
  FileInfo fi;
  fi.name = std::move(name);
  fi.mode = st.st_mode;
  fi.size = st.st_size;
  fi.mtime_sec = st.st_mtim.tv_sec;
  fi.mtime_nsec = st.st_mtim.tv_nsec;
  fi.dev = st.st_dev;
  fi.ino = st.st_ino;
  return fi;
}

}  // namespace

// The C library's text with a lower-case first letter, whatever the locale.
std::string ErrnoText(int errnum) {
  const char* desc = strerrordesc_np(errnum);
  std::string text = desc != nullptr ? desc : "errno " + std::to_string(errnum);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

namespace {

ErrorKind KindOf(int errnum) {
  switch (errnum) {
    case ENOENT: return ErrorKind::kNotExist;
    case EEXIST: return ErrorKind::kExist;
    case EACCES:
    case EPERM: return ErrorKind::kPermission;
    default: return ErrorKind::kGeneric;
  }
}

}  // namespace

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

bool FileInfo::is_dir() const { return S_ISDIR(mode); }
bool FileInfo::is_regular() const { return S_ISREG(mode); }
bool FileInfo::is_symlink() const { return S_ISLNK(mode); }

Error ErrnoError(std::string_view op, std::string_view p, int errnum) {
  std::string text;
  text.reserve(op.size() + p.size() + 32);
  text.append(op).append(" ").append(p).append(": ").append(ErrnoText(errnum));
  return MakeError(std::move(text), KindOf(errnum));
}

Result<FileInfo> Stat(const std::string& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return ErrnoError("stat", p, errno);
  return FromStat(path::Base(p), st);
}

Result<FileInfo> Lstat(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return ErrnoError("lstat", p, errno);
  return FromStat(path::Base(p), st);
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    size_hint_ = other.size_hint_;
    fd_ = other.release();
  }
  return *this;
}

int OpenFile::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<OpenFile> OpenRegularFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrnoError("open", path, errno);
  OpenFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return ErrnoError("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return MakeError("not a regular file", ErrorKind::kNotRegular);
  file.set_size_hint(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  return file;
}

Result<std::string> ReadRegularFile(const std::string& path) {
  auto file = OpenRegularFile(path);
  if (!file.ok()) return std::move(file).take_error();
  int fd = file->fd();
  // Read straight into the result; one byte more than the size seen at open
  // time lets the first short read tell the end without a second pass.
  const size_t expected = file->size_hint();
  std::string data(expected + 1, '\0');
  size_t len = 0;
  for (;;) {
    if (len == data.size()) data.resize(data.size() * 2);
    ssize_t n = ::read(fd, data.data() + len, data.size() - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError("read", path, errno);
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
    // Exactly the size fstat gave, with room left over: the end of a
    // regular file. (A size of 0 proves nothing: /proc files report it.)
    if (expected > 0 && len == expected) break;
  }
  data.resize(len);
  return data;
}

Result<std::string> ReadRegularFileNamed(const std::string& path) {
  Result<std::string> data = ReadRegularFile(path);
  if (!data.ok() && data.error().kind == ErrorKind::kNotRegular)
    return MakeError("read " + path + ": not a regular file", ErrorKind::kNotRegular);
  return data;
}

namespace {

/// The st_mode type bits for a directory entry type; 0 when unknown.
uint32_t ModeOfDirentType(unsigned char type) {
  switch (type) {
    case DT_REG: return S_IFREG;
    case DT_DIR: return S_IFDIR;
    case DT_LNK: return S_IFLNK;
    case DT_FIFO: return S_IFIFO;
    case DT_SOCK: return S_IFSOCK;
    case DT_CHR: return S_IFCHR;
    case DT_BLK: return S_IFBLK;
    default: return 0;
  }
}

/// ReadDir; with `types_only`, entries after the first one examined take
/// their type from the listing when it gives one.
Result<std::vector<FileInfo>> ReadDirEntries(const std::string& dir, bool types_only) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrnoError("open", dir, errno);
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    int err = errno;
    ::close(fd);
    return ErrnoError("open", dir, err);
  }
  std::vector<FileInfo> entries;
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) {
      if (errno != 0) {
        int err = errno;
        ::closedir(d);
        return ErrnoError("readdirent", dir, err);
      }
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // Once one entry could be examined, the folder lets every entry be: the
    // listing's own type then stands in for lstat.
    if (types_only && !entries.empty()) {
      if (uint32_t mode = ModeOfDirentType(e->d_type); mode != 0) {
        FileInfo fi;
        fi.name = e->d_name;
        fi.mode = mode;
        entries.push_back(std::move(fi));
        continue;
      }
    }
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed while we were reading
      int err = errno;
      // The entry lives in the stream's buffer: name it before closing.
      Error failure = ErrnoError("lstat", path::Join(dir, e->d_name), err);
      ::closedir(d);
      return failure;
    }
    entries.push_back(FromStat(e->d_name, st));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

Result<std::vector<FileInfo>> ReadDir(const std::string& dir) {
  return ReadDirEntries(dir, /*types_only=*/false);
}

Result<std::vector<FileInfo>> ReadDirTypes(const std::string& dir) {
  return ReadDirEntries(dir, /*types_only=*/true);
}

Status MkdirAll(const std::string& p, mode_t mode) {
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Status::Ok();
    return ErrnoError("mkdir", p, ENOTDIR);
  }
  // Make sure the parent exists, then create this one.
  size_t i = p.size();
  while (i > 0 && p[i - 1] == '/') --i;
  size_t j = i;
  while (j > 0 && p[j - 1] != '/') --j;
  if (j > 1) {
    Status parent = MkdirAll(p.substr(0, j - 1), mode);
    if (!parent.ok()) return parent;
  }
  if (::mkdir(p.c_str(), mode) != 0) {
    int err = errno;
    if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::Ok();
    return ErrnoError("mkdir", p, err);
  }
  // Set the mode through a descriptor of the directory just made, so that
  // a link put in its place meanwhile is not followed.
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    // A mode without owner read: the directory cannot be opened, only named.
    if (::chmod(p.c_str(), mode) != 0) return ErrnoError("chmod", p, errno);
    return Status::Ok();
  }
  if (fd < 0) return ErrnoError("chmod", p, errno);
  int rc = ::fchmod(fd, mode);
  int err = errno;
  ::close(fd);
  if (rc != 0) return ErrnoError("chmod", p, err);
  return Status::Ok();
}

Status Remove(const std::string& p) {
  if (::unlink(p.c_str()) == 0) return Status::Ok();
  int err = errno;
  if (::rmdir(p.c_str()) == 0) return Status::Ok();
  // Report the rmdir failure unless p was not a directory at all.
  if (errno != ENOTDIR) err = errno;
  return ErrnoError("remove", p, err);
}

Status Rename(const std::string& a, const std::string& b) {
  if (::rename(a.c_str(), b.c_str()) == 0) return Status::Ok();
  std::string op = "rename " + a;
  return ErrnoError(op, b, errno);
}

Result<std::string> Getwd() {
  // Prefer $PWD when it names the current directory, so a directory
  // reached through a symbolic link keeps the name the user knows.
  const char* pwd = std::getenv("PWD");
  struct stat dot;
  if (pwd != nullptr && pwd[0] == '/' && ::stat(".", &dot) == 0) {
    struct stat st;
    if (::stat(pwd, &st) == 0 && st.st_dev == dot.st_dev && st.st_ino == dot.st_ino)
      return std::string(pwd);
  }
  std::string buf(4096, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(std::strlen(buf.c_str()));
      return buf;
    }
    if (errno != ERANGE) return MakeError("getwd: " + ErrnoText(errno), KindOf(errno));
    buf.resize(buf.size() * 2);
  }
}

std::string ModeString(uint32_t m) {
  std::string s;
  switch (m & S_IFMT) {
    case S_IFREG: break;
    case S_IFDIR: s += 'd'; break;
    case S_IFLNK: s += 'L'; break;
    case S_IFBLK: s += 'D'; break;
    case S_IFIFO: s += 'p'; break;
    case S_IFSOCK: s += 'S'; break;
    case S_IFCHR: break;  // written as "Dc" below, after setuid/setgid
    default: break;
  }
  if ((m & S_IFMT) == S_IFCHR) s += 'D';
  if (m & S_ISUID) s += 'u';
  if (m & S_ISGID) s += 'g';
  if ((m & S_IFMT) == S_IFCHR) s += 'c';
  if (m & S_ISVTX) s += 't';
  switch (m & S_IFMT) {
    case S_IFREG: case S_IFDIR: case S_IFLNK: case S_IFBLK:
    case S_IFIFO: case S_IFSOCK: case S_IFCHR: break;
    default: s += '?'; break;  // a type this system does not know
  }
  if (s.empty()) s += '-';
  static const char kRwx[] = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) s += (m & (1u << (8 - i))) ? kRwx[i] : '-';
  return s;
}

Status WriteFile(const std::string& p, std::string_view data, mode_t mode) {
  int fd;
  do {
    fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrnoError("open", p, errno);
  if (::fchmod(fd, mode) != 0) {
    int err = errno;
    ::close(fd);
    return ErrnoError("chmod", p, err);
  }
  if (int err = WriteAll(fd, data); err != 0) {
    ::close(fd);
    return ErrnoError("write", p, err);
  }
  if (::close(fd) != 0) return ErrnoError("close", p, errno);
  return Status::Ok();
}

}  // namespace vorlane::fs
