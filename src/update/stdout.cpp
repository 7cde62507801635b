/*
 * Silences the process's standard output for one step. silenceStdout saves a copy of descriptor 1,
 * points it at /dev/null, and runs fn; the Restore guard puts the saved descriptor back.
 * FlushStdout runs on both sides of the switch.
 */
#include "update/stdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace vorlane::update {

namespace {

void FlushStdout() {
  std::cout.flush();
  std::fflush(stdout);
}

}  // namespace

Status silenceStdout(const std::function<Status()>& fn) {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return fn();
  // F_DUPFD_CLOEXEC keeps the saved descriptor from being inherited by any process that fn starts.
  const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0) {
    ::close(null_fd);
    return fn();
  }
  FlushStdout();
  if (::dup2(null_fd, STDOUT_FILENO) < 0) {
    ::close(saved);
    ::close(null_fd);
    return fn();
  }
  // Restore's destructor also runs during unwinding, so an exception from fn still gets the real
  // output back.
  struct Restore {
    int saved, null_fd;
    ~Restore() {
      FlushStdout();
      (void)::dup2(saved, STDOUT_FILENO);
      ::close(saved);
      ::close(null_fd);
    }
  } restore{saved, null_fd};
  return fn();
}

}  // namespace vorlane::update
