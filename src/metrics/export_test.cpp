/*
 * Checks CSV quoting and two-decimal formatting against tables. It then checks that ExportCSV's
 * failures name what was being written: a write to /dev/full runs out of space, a path in a
 * missing folder fails to open, and a replaced metricsGetwd makes the containment check refuse.
 */
#include "metrics/export.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testutil.h"

namespace vorlane::metrics {
namespace {

TEST(CSV, FieldsAndDecimals) {
  struct Field {
    std::string in, out;
  } fields[] = {
      {"plain.md", "plain.md"}, {"", ""},
      {"a,b.md", "\"a,b.md\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\nb", "\"a\nb\""},     {"a\rb", "\"a\rb\""},
      {" lead", " lead"},
  };
  for (const Field& f : fields) EXPECT_EQ(csvField(f.in), f.out) << f.in;

  struct Number {
    double in;
    std::string out;
  } numbers[] = {
      {0, "0.00"},
      {84, "84.00"},
      {3.5, "3.50"},
      {1.0 / 3, "0.33"},
      {2.0 / 3, "0.67"},
      {0.125, "0.12"},
      {0.375, "0.38"},
      {-0.5, "-0.50"},
      {2.675, "2.67"},  // the nearest double lies below the tie
      {1e20, "100000000000000000000.00"},
  };
  for (const Number& n : numbers) EXPECT_EQ(twoDecimals(n.in), n.out) << n.in;
}

TEST(ExportCSV, FailuresNameWhatWasBeingWritten) {
  // Fixes the zone, so the local-time timestamp, and with it each record's length, is the same on
  // every machine.
  testutil::ScopedTZ tz("UTC0");
  const Transition t{Seconds(std::chrono::sys_days(std::chrono::year(2024) / 5 / 2)),
                     std::string(100, 'r') + ".md", "backlog", "wip"};
  // A short file fails at the final flush, with the write error as it is; a
  // long one while a transition record fills the buffer.
  Status small = ExportCSV(Metrics{}, {t}, "/dev/full");
  ASSERT_FALSE(small.ok());
  EXPECT_EQ(small.error().message, "write /dev/full: no space left on device");
  // Each record is 133 bytes (a 103-byte name, the states, a 16-character time and the LF). After
  // the 27-byte header, the 4096-byte buffer fills during the 31st record, so the error carries
  // the transition record's wrap.
  Status large = ExportCSV(Metrics{}, std::vector<Transition>(100, t), "/dev/full");
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error().message,
            "metrics: escrever linha CSV: write /dev/full: no space left on device");

  testutil::TempDir dir;
  Status created = ExportCSV(Metrics{}, {}, dir / "missing/out.csv");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().message, "metrics: criar CSV: open " + (dir / "missing/out.csv") +
                                         ": no such file or directory");

  const auto saved = metricsGetwd;
  metricsGetwd = [] { return Result<std::string>(MakeError("getwd: no such file or directory")); };
  Status refused = ExportCSV(Metrics{}, {}, "out.csv");
  // Restored before the assertions, which return early on failure and would otherwise leave the
  // stub in place for later tests.
  metricsGetwd = saved;
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(
      refused.error().message,
      "refusing write to out.csv: cannot verify containment: getwd: no such file or directory");
}

}  // namespace
}  // namespace vorlane::metrics
