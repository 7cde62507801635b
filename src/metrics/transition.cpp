#include "metrics/transition.h"

#include <re2/re2.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

#include "base/text.h"

namespace vorlane::metrics {

namespace {

int digits(std::string_view s, size_t pos, size_t n) {
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// "YYYY-MM-DD HH:MM" (ASCII digits guaranteed by the pattern). The fields
// are checked here because the C library's conversion would carry a 30
// February or an hour 25 over into a valid time instead of refusing it.
std::optional<Seconds> parseMinute(std::string_view s, Zone zone) {
  const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  const int hour = digits(s, 11, 2), minute = digits(s, 14, 2);
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  if (hour > 23 || minute > 59) return std::nullopt;
  if (zone == Zone::kUTC)
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute);
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;  // the zone's own rules decide
  errno = 0;
  const time_t t = ::mktime(&tm);
  if (t == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  return Seconds(std::chrono::seconds(t));
}

}  // namespace

const re2::RE2& transitionLinePattern() {
  // A function-local static: compiled once, on first use, thread-safely;
  // RE2 matching leaves the object unchanged.
  static const re2::RE2 re(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2})\s{2,}(\S+)\s{2,}(\S+)\s+→\s+(\S+))");
  return re;
}

std::optional<Transition> parseTransitionLine(std::string_view line, Zone zone) {
  const re2::RE2& re = transitionLinePattern();
  re2::StringPiece sub[5];
  // RE2 lets no character class match an invalid UTF-8 byte, where a byte
  // of a file name should count as any other non-blank character. Match a
  // copy in which each such byte is a control byte that \S matches; the
  // lengths agree, so the groups map back by offset.
  std::string copy;
  std::string_view subject = line;
  if (!text::ValidUTF8(line)) {
    copy.assign(line);
    for (size_t i = 0; i < line.size();) {
      const text::Rune r = text::DecodeRune(line, i);
      if (r.value == 0xFFFD && r.size == 1) copy[i] = '\x01';
      i += r.size;
    }
    subject = copy;
  }
  if (!re.Match(re2::StringPiece(subject.data(), subject.size()), 0, subject.size(),
                re2::RE2::UNANCHORED, sub, 5))
    return std::nullopt;
  auto group = [&](int i) {
    return line.substr(static_cast<size_t>(sub[i].data() - subject.data()), sub[i].size());
  };
  std::optional<Seconds> ts = parseMinute(group(1), zone);
  if (!ts) return std::nullopt;
  return Transition{*ts, text::TrimSpace(group(2)), text::TrimSpace(group(3)),
                    text::TrimSpace(group(4))};
}

std::string formatTimestamp(Seconds t, Zone zone) {
  const time_t secs = static_cast<time_t>(t.time_since_epoch().count());
  struct tm tm {};
  if (zone == Zone::kUTC)
    ::gmtime_r(&secs, &tm);
  else
    ::localtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return buf;
}

}  // namespace vorlane::metrics
