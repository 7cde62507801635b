#include "serve/metrics.h"

#include <gtest/gtest.h>

namespace vorlane::serve {
namespace {

using metrics::Seconds;
using metrics::Transition;

Seconds at(const std::string& when) {
  return metrics::parseTransitionLine(when + "  x  a \u2192 b", metrics::Zone::kUTC)->Timestamp;
}

TEST(DashboardMetrics, StartOfWeek) {
  struct Case {
    std::string when, monday;
  } cases[] = {
      {"2026-01-05 00:00", "2026-01-05 00:00"},  // Monday stays
      {"2026-01-11 23:59", "2026-01-05 00:00"},  // Sunday goes back six days
      {"2026-01-07 12:30", "2026-01-05 00:00"},
      {"2024-03-01 08:00", "2024-02-26 00:00"},
      {"1969-12-31 10:00", "1969-12-29 00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(startOfWeek(at(c.when)), at(c.monday)) << c.when;
}

TEST(DashboardMetrics, BurndownTakesTheLastLineInLogOrder) {
  // The later line in the log wins although its time is earlier; a line at
  // the next Monday 00:00 still counts for the week before.
  const std::vector<Transition> log = {
      {at("2026-01-06 10:00"), "A", "backlog", "done"},
      {at("2026-01-05 10:00"), "A", "new", "wip"},
      {at("2026-01-12 00:00"), "B", "new", "backlog"},
      {at("2026-01-20 00:00"), "B", "backlog", "done"},
  };
  EXPECT_EQ(calcBurndown(log),
            (std::vector<BurndownPoint>{{"2026-01-05", 2, 0}, {"2026-01-12", 2, 0},
                                        {"2026-01-19", 1, 1}}));
  EXPECT_TRUE(calcBurndown({}).empty());
}

TEST(DashboardMetrics, MeansAndRate) {
  // Earliest start and latest done per item, whatever the line order.
  const std::vector<Transition> log = {
      {at("2026-01-03 00:00"), "A", "wip", "done"},
      {at("2026-01-02 00:00"), "A", "backlog", "wip"},
      {at("2026-01-01 00:00"), "A", "new", "backlog"},
      {at("2026-01-01 00:00"), "B", "new", "wip"},
      {at("2026-01-01 08:00"), "B", "wip", "done"},
      {at("2026-01-05 00:00"), "C", "new", "abandoned"},
  };
  EXPECT_EQ(calcLeadTime(log), 1.17);   // (2 + 1/3) / 2
  EXPECT_EQ(calcCycleTime(log), 0.67);  // (1 + 1/3) / 2, half up
  EXPECT_EQ(calcAbandonmentRate(log), 0.33);
  EXPECT_EQ(calcLeadTime({}), 0);
  EXPECT_EQ(calcAbandonmentRate({}), 0);
}

}  // namespace
}  // namespace vorlane::serve
