// The printed metrics block and the --since grammar.
#include "commands/metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane::commands {
namespace {

using namespace std::chrono;

// Durations here are nanosecond counts, the unit metricsBlock expects for cycle time and WIP ages.
constexpr int64_t kMinute = 60LL * 1000000000;
constexpr int64_t kHour = 60 * kMinute;
// Both rules are 41 characters wide: the 19-character title prefix plus the 22 rule characters
// metricsBlock appends, and 41 for the bottom.
const std::string kTop = "── vorlane metrics ──────────────────────\n";
const std::string kBottom = "─────────────────────────────────────────\n";

TEST(MetricsBlock, Lines) {
  EXPECT_EQ(metricsBlock(metrics::Metrics{}),
            kTop +
                "  Cycle Time Mean   : n/a (no completed cycles)\n"
                "  Throughput        : n/a (no completed roadmaps)\n"
                "  WIP Age           : no items in progress\n" +
                kBottom);
  // Traced: 36 hours is 1 day with 12 hours left. 23h59m truncates to 23 whole hours, with no day
  // part since days is 0. 48 hours prints "2 days 0 hours". WIP entries keep their given order, b
  // before a.
  EXPECT_EQ(metricsBlock(metrics::Metrics{
                36 * kHour, 3.5, {{"b.md", 23 * kHour + 59 * kMinute}, {"a.md", 48 * kHour}}}),
            kTop +
                "  Cycle Time Mean   : 1 days 12 hours\n"
                "  Throughput        : 3.50 roadmaps/week\n"
                "  WIP Age (2 items) :\n"
                "    - b.md: 23 hours\n"
                "    - a.md: 2 days 0 hours\n" +
                kBottom);

  // Each case checks only that its line appears somewhere in the block, not the block as a whole.
  struct Case {
    metrics::Metrics m;
    std::string line;
  } cases[] = {
      {{59 * kMinute, 1.0 / 3, {}}, "  Cycle Time Mean   : 0 hours\n"},
      {{59 * kMinute, 1.0 / 3, {}}, "  Throughput        : 0.33 roadmaps/week\n"},
      {{-36 * kHour, 0, {}}, "  Cycle Time Mean   : n/a (no completed cycles)\n"},
      {{25 * kHour, 0, {{"x.md", kHour}}}, "  Cycle Time Mean   : 1 days 1 hours\n"},
      {{0, 0, {{"x.md", kHour}}}, "  WIP Age (1 items) :\n    - x.md: 1 hours\n"},
      // A start later than the clock: both parts below zero, adding up.
      {{0, 0, {{"x.md", -30 * kHour}}}, "    - x.md: -1 days -6 hours\n"},
  };
  // A 59-minute mean prints "0 hours" because only whole hours count. -36 hours is not above zero,
  // so it gives n/a. -30 hours divides to -1 day with -6 hours left, both truncated toward zero.
  for (const Case& c : cases) {
    const std::string block = metricsBlock(c.m);
    EXPECT_NE(block.find(c.line), std::string::npos) << c.line << block;
  }
}

TEST(MetricsSince, Grammar) {
  constexpr int64_t kDay = 24 * kHour;
  struct Case {
    std::string value;
    // A zero period marks a refused value, since no accepted value yields zero.
    int64_t period;  // 0: refused with `error`
    std::string error;
  } cases[] = {
      {"7d", 7 * kDay, ""},
      {"007d", 7 * kDay, ""},
      {"106751d", 106751 * kDay, ""},
      {"d", 0, "formato inválido: \"d\""},
      {"7", 0, "formato inválido: \"7\""},
      {"2w", 0, "unidade não suportada \"w\" (use 'd' para dias)"},
      {"7D", 0, "unidade não suportada \"D\" (use 'd' para dias)"},
      {"7é", 0, "unidade não suportada \"é\" (use 'd' para dias)"},
      {"x7d", 0, "número inválido em \"x7d\": caractere não numérico: 'x'"},
      {"-7d", 0, "número inválido em \"-7d\": caractere não numérico: '-'"},
      {"+7d", 0, "número inválido em \"+7d\": caractere não numérico: '+'"},
      {"7 d", 0, "número inválido em \"7 d\": caractere não numérico: ' '"},
      {"٧d", 0, "número inválido em \"٧d\": caractere não numérico: '٧'"},
      {"'d", 0, "número inválido em \"'d\": caractere não numérico: '\\''"},
      {"\x01"
       "d",
       0, "número inválido em \"\\x01d\": caractere não numérico: '\\x01'"},
      {"0d", 0, "número inválido em \"0d\": valor deve ser positivo"},
      {"00d", 0, "número inválido em \"00d\": valor deve ser positivo"},
      {"106752d", 0, "número inválido em \"106752d\": valor acima do máximo de 106751 dias"},
      {"99999999999999999999999d", 0,
       "número inválido em \"99999999999999999999999d\": valor acima do máximo de 106751 dias"},
  };
  for (const Case& c : cases) {
    Result<int64_t> r = parseSincePeriod(c.value);
    if (c.error.empty()) {
      // ASSERT stops the case on failure, so *r is never read from an error result.
      ASSERT_TRUE(r.ok()) << c.value << ": " << r.error().message;
      EXPECT_EQ(*r, c.period) << c.value;
    } else {
      ASSERT_FALSE(r.ok()) << c.value;
      EXPECT_EQ(r.error().message, c.error);
    }
  }
}

// Each entry is a backlog-to-wip move of a.md, at a whole minute in May 2024.
TEST(MetricsSince, CutOff) {
  const auto line = [](int d, int h, int m) {
    return metrics::Transition{
        metrics::Seconds(sys_days(year(2024) / 5 / d) + hours(h) + minutes(m)), "a.md", "backlog",
        "wip"};
  };
  const std::vector<metrics::Transition> log = {line(1, 12, 0), line(1, 12, 1), line(8, 11, 0)};
  const int64_t week = 7 * 24 * kHour;
  // Run at 12:00:30: the cut-off falls between the minutes.
  const auto half =
      system_clock::time_point(sys_days(year(2024) / 5 / 8) + hours(12) + seconds(30));
  // One week before 8 May 12:00:30 is 1 May 12:00:30, rounded up to 12:00:31. The 12:00 line falls
  // before it and is dropped, while 12:01 stays.
  EXPECT_EQ(keepSince(log, half, week), (std::vector{log[1], log[2]}));
  // Run at 12:00:00: a line exactly at the cut-off stays.
  const auto whole = system_clock::time_point(sys_days(year(2024) / 5 / 8) + hours(12));
  // Here the cut-off equals the 12:00 line exactly, and the comparison is not-before, so all three
  // lines remain.
  EXPECT_EQ(keepSince(log, whole, week), log);
  // Fractions of a second do not drop the line of the next whole second.
  EXPECT_EQ(keepSince(log, whole - nanoseconds(1), week), log);
}

}  // namespace
}  // namespace vorlane::commands
