#pragma once
// Dates and times as the documents, logs and state files write them: local
// forms through the C library's time zone (TZ honoured), UTC forms ending
// in "Z" without fractions.
#include <chrono>
#include <string>

namespace vorlane::timefmt {

/// The local calendar date of `t` as "YYYY-MM-DD".
std::string LocalDate(std::chrono::system_clock::time_point t);

/// The local time of `t` to the minute as "YYYY-MM-DD HH:MM".
std::string LocalMinute(std::chrono::system_clock::time_point t);

/// The local zone offset at `t` as a sign and four digits: "+0000",
/// "-0300", "+0530".
std::string ZoneOffset(std::chrono::system_clock::time_point t);

/// `t` in UTC to the second as "YYYY-MM-DDTHH:MM:SSZ".
std::string UTC(std::chrono::system_clock::time_point t);

}  // namespace vorlane::timefmt
