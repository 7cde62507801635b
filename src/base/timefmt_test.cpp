/*
 * Checks each timefmt function against fixed instants with each case's zone in effect through
 * testutil::ScopedTZ. The POSIX TZ strings carry the opposite sign of the printed offset, so BRT3,
 * three hours west, prints "-0300". A second instant checks that the local date falls back a day
 * west of Greenwich.
 */
#include "base/timefmt.h"

#include <gtest/gtest.h>

#include "base/testutil.h"

namespace vorlane::timefmt {
namespace {

TEST(TimeFmt, LocalFormsFollowTheTimeZone) {
  // 2026-03-01 14:05 UTC, and 02:00 UTC on 2026-06-01 (still 31 May west of
  // Greenwich).
  const auto at = testutil::UTCTime(2026, 3, 1, 14, 5);
  const auto early = testutil::UTCTime(2026, 6, 1, 2, 0);
  struct Case {
    const char* tz;
    const char* minute;
    const char* offset;
    const char* early_date;
  } cases[] = {
      {"UTC0", "2026-03-01 14:05", "+0000", "2026-06-01"},
      {"BRT3", "2026-03-01 11:05", "-0300", "2026-05-31"},
      {"IST-5:30", "2026-03-01 19:35", "+0530", "2026-06-01"},
      {"NZST-13", "2026-03-02 03:05", "+1300", "2026-06-01"},
      {"NST3:30", "2026-03-01 10:35", "-0330", "2026-05-31"},
  };
  for (const Case& c : cases) {
    testutil::ScopedTZ zone(c.tz);
    EXPECT_EQ(LocalMinute(at), c.minute) << c.tz;
    // LocalDate must equal the first ten characters of LocalMinute's output.
    EXPECT_EQ(LocalDate(at), std::string(c.minute).substr(0, 10)) << c.tz;
    EXPECT_EQ(ZoneOffset(at), c.offset) << c.tz;
    EXPECT_EQ(LocalDate(early), c.early_date) << c.tz;
  }
}

TEST(TimeFmt, UTCIgnoresTheTimeZoneAndDropsFractions) {
  testutil::ScopedTZ zone("BRT3");
  // The 999 ms past the second are dropped, not rounded up to 14:05:10.
  EXPECT_EQ(UTC(testutil::UTCTime(2026, 3, 1, 14, 5, 9) + std::chrono::milliseconds(999)),
            "2026-03-01T14:05:09Z");
}

}  // namespace
}  // namespace vorlane::timefmt
