/*
 * Reads a regular file whole, but gives nothing when its size on opening already reaches the
 * limit, and stops after at most limit bytes if the file grows while it is read.
 */
#include "guard/readfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fs.h"

namespace vorlane::guard {

std::optional<std::string> readRegularBounded(const std::string& path, size_t limit) {
  Result<fs::OpenFile> file = fs::OpenRegularFile(path);
  if (!file.ok() || file->size_hint() >= limit) return std::nullopt;
  // One spare byte lets growth show: a 10-byte file read into 11 bytes ends on a zero read, while
  // a full buffer is doubled toward the limit.
  std::string data(file->size_hint() + 1, '\0');
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (got >= limit) break;
      data.resize(std::min(data.size() * 2, limit));
    }
    ssize_t n = ::read(file->fd(), data.data() + got, data.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
  data.resize(got);
  return data;
}

}  // namespace vorlane::guard
