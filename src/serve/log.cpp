/*
 * Builds a log line from the run clock's time in the local zone, followed by the message and a
 * newline, and writes it to standard error.
 */
#include "serve/log.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "base/fs.h"
#include "base/runenv.h"

namespace vorlane::serve {

std::string logLine(std::string_view message) {
  const time_t secs = std::chrono::system_clock::to_time_t(runenv::now());
  struct tm tm {};
  ::localtime_r(&secs, &tm);
  char stamp[96];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string line = stamp;
  line += message;
  line += '\n';
  return line;
}

void Log(std::string_view message) { fs::WriteAll(STDERR_FILENO, logLine(message)); }

}  // namespace vorlane::serve
