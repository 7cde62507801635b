#include "guard/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane::guard {

std::optional<std::string> readRegularBounded(const std::string& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (limit != 0 && static_cast<uint64_t>(st.st_size) >= limit)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  data.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 4096);
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      if (limit != 0 && got >= limit) break;
      size_t grow = data.size() * 2;
      if (limit != 0 && grow > limit) grow = limit;
      data.resize(grow);
    }
    ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  data.resize(got);
  return data;
}

}  // namespace vorlane::guard
