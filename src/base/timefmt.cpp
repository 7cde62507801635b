/*
 * Formats a system_clock time point as fixed-width date and time strings: it converts to time_t,
 * then through localtime_r or gmtime_r into a struct tm, and writes the fields with snprintf. The
 * three local forms share localTm and so follow the C library's current time zone, while UTC
 * converts with gmtime_r on its own and does not depend on it.
 */
#include "base/timefmt.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace vorlane::timefmt {

namespace {

struct tm localTm(std::chrono::system_clock::time_point t) {
  const time_t secs = std::chrono::system_clock::to_time_t(t);
  // Zero-initialising tm gives every field a defined value even if localtime_r fails.
  struct tm tm {};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

std::string LocalDate(std::chrono::system_clock::time_point t) {
  const struct tm tm = localTm(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string LocalMinute(std::chrono::system_clock::time_point t) {
  const struct tm tm = localTm(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return buf;
}

std::string ZoneOffset(std::chrono::system_clock::time_point t) {
  // tm_gmtoff is in seconds east of UTC; -12600 gives sign '-', then 3 hours and (1800 / 60) = 30
  // minutes, "-0330".
  long off = localTm(t).tm_gmtoff;
  const char sign = off < 0 ? '-' : '+';
  off = std::labs(off);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02ld%02ld", sign, off / 3600, (off % 3600) / 60);
  return buf;
}

std::string UTC(std::chrono::system_clock::time_point t) {
  const time_t secs = std::chrono::system_clock::to_time_t(t);
  struct tm tm {};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace vorlane::timefmt
