/*
 * Reads regular files and folder listings for the validator, optionally through one shared cache
 * per thread, and turns failures into rule findings. A ScopedReadCache installs the cache while it
 * lives; readRegularFileShared, readDirEntries, listDir and runMemo consult it and store successes
 * and failures alike under the exact path string, while with no scope each call goes to the file
 * system. Files are opened nonblocking and checked with fstat, so a FIFO or folder fails with
 * kNotRegular instead of blocking.
 */
#include "validator/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "base/fs.h"
#include "base/text.h"

namespace vorlane::validator {

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The other's fd is taken by release, which leaves it at -1 so its destructor closes nothing; the
// self check keeps a self-move from closing the fd it still holds.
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

Result<OpenFile> openRegularFileNonblock(const std::string& path) {
  int fd;
  do {
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; open is retried while a signal
    // interrupts it.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fs::ErrnoError("open", path, errno);
  // Wrapped at once so the early returns below close the descriptor.
  OpenFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fs::ErrnoError("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return MakeError("not a regular file", ErrorKind::kNotRegular);
  file.set_size_hint(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  return file;
}

namespace {

struct ReadCache {
  std::unordered_map<std::string, Result<SharedText>> files;
  std::unordered_map<std::string, Result<std::vector<std::string>>> listings;
  std::unordered_map<std::string, Result<std::vector<fs::FileInfo>>> entries;
  std::unordered_map<std::string, std::any> memos;
};

// Null outside any ScopedReadCache; thread_local, so each thread has its own run.
thread_local ReadCache* activeCache = nullptr;

Result<std::string> readRegularFileUncached(const std::string& path);
Result<std::vector<std::string>> listDirUncached(const std::string& dir);

}  // namespace

ScopedReadCache::ScopedReadCache() {
  // Only the outermost scope creates and owns the cache; nested scopes share it and their
  // destructors leave it alone.
  if (activeCache == nullptr) {
    activeCache = new ReadCache();
    owner_ = true;
  }
}

ScopedReadCache::~ScopedReadCache() {
  if (!owner_) return;
  delete activeCache;
  activeCache = nullptr;
}

Result<SharedText> readRegularFileShared(const std::string& path) {
  auto share = [](Result<std::string> data) -> Result<SharedText> {
    if (!data.ok()) return std::move(data).take_error();
    return SharedText(std::make_shared<const std::string>(std::move(*data)));
  };
  if (activeCache == nullptr) return share(readRegularFileUncached(path));
  auto it = activeCache->files.find(path);
  // Failures are cached too, so a path that failed once fails for the rest of the run. Keys are
  // the path as given, so "docs/a.md" and "docs/./a.md" are read separately.
  if (it == activeCache->files.end())
    it = activeCache->files.emplace(path, share(readRegularFileUncached(path))).first;
  return it->second;
}

Result<std::string> readRegularFile(const std::string& path) {
  if (activeCache == nullptr) return readRegularFileUncached(path);
  auto shared = readRegularFileShared(path);
  if (!shared.ok()) return std::move(shared).take_error();
  // The caller gets its own copy of the cached text.
  return std::string(**shared);
}

Result<std::vector<fs::FileInfo>> readDirEntries(const std::string& dir) {
  if (activeCache == nullptr) return fs::ReadDir(dir);
  auto it = activeCache->entries.find(dir);
  if (it == activeCache->entries.end()) it = activeCache->entries.emplace(dir, fs::ReadDir(dir)).first;
  return it->second;
}

std::any* runMemo(const std::string& key) {
  if (activeCache == nullptr) return nullptr;
  // operator[] creates an empty std::any on first use; the pointer stays valid until the owning
  // scope ends, since unordered_map does not move its elements on insert.
  return &activeCache->memos[key];
}

Result<std::vector<std::string>> listDir(const std::string& dir) {
  if (activeCache == nullptr) return listDirUncached(dir);
  auto it = activeCache->listings.find(dir);
  if (it == activeCache->listings.end())
    it = activeCache->listings.emplace(dir, listDirUncached(dir)).first;
  return it->second;
}

namespace {

Result<std::string> readRegularFileUncached(const std::string& path) {
  auto file = openRegularFileNonblock(path);
  if (!file.ok()) return std::move(file).take_error();
  int fd = file->fd();
  // Read straight into the result; one byte more than the size seen at open
  // time lets the first short read tell the end without a second pass.
  std::string data(file->size_hint() + 1, '\0');
  size_t len = 0;
  for (;;) {
    // Example: a 5-byte file gets a 6-byte buffer; one read returns 5, the next returns 0 and the
    // data is cut to 5. Had the file grown to 6 bytes since fstat, the full buffer would double to
    // 12 before reading on.
    if (len == data.size()) data.resize(data.size() * 2);
    ssize_t n = ::read(fd, data.data() + len, data.size() - len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fs::ErrnoError("read", path, errno);
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
  }
  data.resize(len);
  return data;
}

Result<std::vector<std::string>> listDirUncached(const std::string& dir) {
  // Goes through readDirEntries, so within a run a listing reuses the cached entries.
  auto entries = readDirEntries(dir);
  if (!entries.ok()) return std::move(entries).take_error();
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (const fs::FileInfo& e : *entries)
    if (!e.is_dir()) names.push_back(e.name);
  return names;
}

}  // namespace

std::string couldNotInspect(std::string_view rule, std::string_view path, const Error& error) {
  std::string out(rule);
  out += ": could not inspect ";
  out += text::Quote(path);
  out += ": ";
  out += error.message;
  return out;
}

std::vector<std::string> listDirForRule(std::string_view rule, const std::string& dir,
                                        std::vector<std::string>& findings) {
  auto names = listDir(dir);
  if (names.ok()) return std::move(*names);
  if (!names.error().Is(ErrorKind::kNotExist))
    findings.push_back(couldNotInspect(rule, dir, names.error()));
  return {};
}

std::optional<std::string> readFileForRule(std::string_view rule, const std::string& path,
                                           std::vector<std::string>& findings) {
  auto data = readRegularFile(path);
  if (data.ok()) return std::move(*data);
  findings.push_back(couldNotInspect(rule, path, data.error()));
  return std::nullopt;
}

SharedText readSharedForRule(std::string_view rule, const std::string& path,
                             std::vector<std::string>& findings) {
  auto data = readRegularFileShared(path);
  if (data.ok()) return std::move(*data);
  findings.push_back(couldNotInspect(rule, path, data.error()));
  return nullptr;
}

std::vector<Doc> readDocs(const std::vector<std::string>& paths) {
  std::vector<Doc> docs;
  docs.reserve(paths.size());
  // Each path gives one Doc in input order; a failure is kept in its Doc for docTextForRule to
  // report.
  for (const std::string& p : paths) docs.push_back(Doc{p, readRegularFileShared(p)});
  return docs;
}

SharedText docTextForRule(std::string_view rule, const Doc& doc,
                          std::vector<std::string>& findings) {
  if (doc.text.ok()) return *doc.text;
  findings.push_back(couldNotInspect(rule, doc.path, doc.text.error()));
  return nullptr;
}

bool contentHasMarker(std::string_view text, const std::vector<std::string>& markers) {
  for (const std::string& m : markers) {
    if (text.find(m) == std::string_view::npos) continue;
    if (text.find(m + " \n") != std::string_view::npos) continue;
    if (text.find(m + " \r\n") != std::string_view::npos) continue;
    return true;
  }
  return false;
}

}  // namespace vorlane::validator
