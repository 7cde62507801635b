/*
 * Table and limit tests for Calculate, which turns a transition log into a mean cycle time in
 * nanoseconds, a weekly throughput and the items still in progress with their ages. The fixture
 * replaces metricsNow with a clock pinned at day 20 plus 30 seconds and restores it in TearDown,
 * so WIP ages are fixed numbers. Each case builds its log with tr and at and checks all three
 * results.
 */
#include "metrics/calculate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vorlane::metrics {
namespace {

using namespace std::chrono;

// Nanoseconds, the unit of CycleTimeMean and of WIP ages: a minute is 60e9.
constexpr int64_t kMinute = 60LL * 1000000000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Day `d` (and minute `m`) after 2024-05-01 00:00 UTC.
Seconds at(int d, int m = 0) {
  return Seconds(sys_days(year(2024) / month(5) / day(1)) + days(d) + minutes(m));
}

Transition tr(const std::string& name, const std::string& from, const std::string& to, Seconds t) {
  return Transition{t, name, from, to};
}

class Calculate_ : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = metricsNow;
    // Ages run up to this instant, so an item that last moved to wip on day 10 is 10 days and 30
    // seconds old.
    metricsNow = [] { return system_clock::time_point(at(20)) + seconds(30); };
  }
  void TearDown() override { metricsNow = saved_; }

 private:
  std::function<system_clock::time_point()> saved_;
};

// Worked expectations: seven dones over days 0 to 14 give 7 / 2 weeks = 3.5; in the negative case
// a spans day 5 to day 2 (−3 days) and b spans one day, for a mean of −1 day; in the in-progress
// case the log runs from day 0 to day 10, so its one done gives 1 / (10/7) = 0.7, x's day 4 to 5
// gives the one-day mean, and w, which never reached wip, is not listed.
TEST_F(Calculate_, CasesFromTheLog) {
  struct Case {
    const char* what;
    std::vector<Transition> log;
    int64_t mean;
    double throughput;
    std::vector<WIPEntry> wip;
  } cases[] = {
      {"empty", {}, 0, 0, {}},
      {"reopened and done again: first start, last done; both dones count",
       {tr("a", "backlog", "wip", at(0)), tr("a", "wip", "done", at(3)),
        tr("a", "done", "wip", at(4)), tr("a", "wip", "done", at(6))},
       6 * kDay,
       2,
       {}},
      {"abandoned: no cycle, not in progress",
       {tr("a", "backlog", "wip", at(0)), tr("a", "wip", "abandoned", at(2))},
       0,
       0,
       {}},
      {"one done line: no start, a span of zero counts as a week",
       {tr("a", "wip", "done", at(3))},
       0,
       1,
       {}},
      {"seven done over fourteen days",
       {tr("a", "wip", "done", at(0)), tr("b", "wip", "done", at(1)), tr("c", "wip", "done", at(2)),
        tr("d", "wip", "done", at(3)), tr("e", "wip", "done", at(4)), tr("f", "wip", "done", at(5)),
        tr("g", "wip", "done", at(14))},
       0,
       3.5,
       {}},
      {"seven done over three days",
       {tr("a", "wip", "done", at(0)), tr("b", "wip", "done", at(1)), tr("c", "wip", "done", at(1)),
        tr("d", "wip", "done", at(2)), tr("e", "wip", "done", at(2)), tr("f", "wip", "done", at(2)),
        tr("g", "wip", "done", at(3))},
       0,
       7,
       {}},
      {"a done line that carries an earlier time than the start enters the mean negative",
       {tr("a", "backlog", "wip", at(5)), tr("a", "wip", "done", at(2)),
        tr("b", "backlog", "wip", at(0)), tr("b", "wip", "done", at(1))},
       -1 * kDay,
       2,
       {}},
      {"reopened after its last done: no completed cycle, and never again in progress",
       {tr("a", "wip", "done", at(1)), tr("a", "done", "backlog", at(2)),
        tr("a", "backlog", "wip", at(3)), tr("b", "backlog", "wip", at(0)),
        tr("b", "wip", "done", at(2))},
       2 * kDay,
       2,
       {}},
      {"in progress: from the last move to wip, blocked and analyzing included, by name",
       {tr("z", "backlog", "wip", at(0)), tr("z", "wip", "blocked", at(1)),
        tr("y", "backlog", "wip", at(2)), tr("y", "wip", "analyzing", at(3)),
        tr("y", "analyzing", "wip", at(10)), tr("x", "backlog", "wip", at(4)),
        tr("x", "wip", "done", at(5)), tr("w", "backlog", "analyzing", at(5))},
       kDay,
       0.7,  // one done over ten days
       {{"y", 10 * kDay + 30000000000}, {"z", 20 * kDay + 30000000000}}},
      {"states compare exactly",
       {tr("a", "backlog", "WIP", at(0)), tr("a", "WIP", "Done", at(1))},
       0,
       0,
       {}},
  };
  for (const Case& c : cases) {
    const Metrics m = Calculate(c.log);
    // The case name goes with each failure so that a broken row can be found in the table.
    EXPECT_EQ(m.CycleTimeMean, c.mean) << c.what;
    EXPECT_DOUBLE_EQ(m.Throughput, c.throughput) << c.what;
    EXPECT_EQ(m.WIP, c.wip) << c.what;
  }
}

TEST_F(Calculate_, MeanTruncatesTowardZeroAndHoldsAtTheLimit) {
  // Seven cycles of eight minutes in all: 480 s / 7 is not whole.
  std::vector<Transition> up, down;
  for (int i = 0; i < 7; ++i) {
    const std::string name(1, static_cast<char>('a' + i));
    // Item a takes two minutes and the other six take one, which makes the eight minutes.
    const int len = i == 0 ? 2 : 1;
    up.push_back(tr(name, "backlog", "wip", at(0)));
    up.push_back(tr(name, "wip", "done", at(0, len)));
    // The mirror log puts each done before its start, so every cycle is negative.
    down.push_back(tr(name, "backlog", "wip", at(0, len)));
    down.push_back(tr(name, "wip", "done", at(0)));
  }
  EXPECT_EQ(Calculate(up).CycleTimeMean, 8 * kMinute / 7);
  // 480e9 / 7 is 68571428571.43 ns, and the fraction is dropped.
  EXPECT_EQ(Calculate(up).CycleTimeMean, 68571428571);
  // The result moves toward zero, not down: a floor would give -68571428572.
  EXPECT_EQ(Calculate(down).CycleTimeMean, -68571428571);

  // Nine thousand years do not fit 64-bit nanoseconds: held at the limit.
  const Seconds first(sys_days(year(1) / 1 / 1));
  const Seconds last(sys_days(year(9999) / 12 / 31));
  const Metrics far = Calculate({tr("a", "backlog", "wip", first), tr("a", "wip", "done", last),
                                 tr("b", "backlog", "wip", first), tr("b", "wip", "done", last),
                                 tr("c", "backlog", "wip", first)});
  // About 9999 years is roughly 3.2e20 ns, far above the int64 maximum of about 9.2e18, so the
  // mean is held at that maximum instead of wrapping.
  EXPECT_EQ(far.CycleTimeMean, std::numeric_limits<int64_t>::max());
  ASSERT_EQ(far.WIP.size(), 1u);
  // c's age, from year 1 to the pinned clock, is held at the limit in the same way.
  EXPECT_EQ(far.WIP[0].Age, std::numeric_limits<int64_t>::max());
  EXPECT_GT(far.Throughput, 0);
}

}  // namespace
}  // namespace vorlane::metrics
