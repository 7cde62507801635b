/*
 * Tests the log line format and the e-mail filter. The fixture saves TZ in SetUp and restores or
 * unsets it in TearDown, calling tzset so that later tests see the original zone, while Zone
 * switches the zone for one test. LineForm formats each case and parses it back with the
 * validator's parser, so the writer and the reader stay in step.
 */
#include "generators/transition_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/text.h"
#include "validator/rules_wip.h"

namespace vorlane::generators {
namespace {

using std::chrono::system_clock;

class TransitionLog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
  }
  void TearDown() override {
    if (old_tz_)
      setenv("TZ", old_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  /// 2026-03-01 14:05 UTC.
  static system_clock::time_point At() {
    using namespace std::chrono;
    // sys_days counts from the UTC epoch, so under "UTC0" the line shows 14:05.
    return system_clock::time_point(sys_days(year(2026) / month(3) / day(1)) + hours(14) +
                                    minutes(5));
  }

 private:
  std::optional<std::string> old_tz_;
};

TEST_F(TransitionLog, LineForm) {
  Zone("UTC0");
  // The first item is 27 characters, so 23 blanks pad it to 50; the second is 6 + 10 + 20 + 3 = 39
  // code points, so 11 blanks.
  struct Case {
    std::string item;
    std::string suffix;
    std::string line;
  } cases[] = {
      {"ROADMAP-2026-03-01-login.md", "  +0000  (dev@example.com)",
       "2026-03-01 14:05  ROADMAP-2026-03-01-login.md" + std::string(23, ' ') +
           "  backlog → wip  +0000  (dev@example.com)\n"},
      // Padding counts code points: 20 two-byte letters take 20 places.
      {"alice/" + std::string(10, 'x') + "çççççççççççççççççççç.md", "  +0000",
       "2026-03-01 14:05  alice/" + std::string(10, 'x') + "çççççççççççççççççççç.md" +
           std::string(11, ' ') + "  backlog → wip  +0000\n"},
      // A long item is written whole, directly followed by the separator.
      {std::string(60, 'r'), "", "2026-03-01 14:05  " + std::string(60, 'r') + "  backlog → wip\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatTransitionLogLine(At(), c.item, "backlog", "wip", c.suffix), c.line);
    // The validator's staleness rule reads what we write.
    auto parsed = validator::parseTransitionLogLine(text::TrimSuffix(c.line, "\n"));
    ASSERT_TRUE(parsed.has_value()) << c.line;
    EXPECT_EQ(parsed->item, c.item);
    EXPECT_EQ(parsed->to, "wip");
    EXPECT_EQ(parsed->time, At());
  }
}

TEST(TransitionLogEmail, OnlySafeValues) {
  struct Case {
    const char* raw;
    const char* email;
  } cases[] = {
      {"dev@example.com\n", "dev@example.com"},
      {"  dev@example.com \t\n", "dev@example.com"},
      {"", ""},
      {" \n", ""},
      {"a@b\nc@d\n", ""},
      {"a\r@b", ""},
      {"dev (work)@example.com", ""},
      {"dev)@example.com", ""},
  };
  // Each row pairs raw input with the expected result; multi-line values, carriage returns and
  // parentheses all yield empty.
  for (const Case& c : cases) EXPECT_EQ(committerEmail(c.raw), c.email) << c.raw;
}

}  // namespace
}  // namespace vorlane::generators
