#include "metrics/transition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/testutil.h"
#include "metrics/logfile.h"

namespace vorlane::metrics {
namespace {

using namespace std::chrono;

Seconds utc(int y, int mo, int d, int h, int mi) {
  return Seconds(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi));
}

std::string pad50(const std::string& item) { return item + std::string(50 - item.size(), ' '); }

TEST(TransitionLine, Table) {
  testutil::ScopedTZ tz("UTC0");
  const std::string item = "ROADMAP-2024-05-02-login.md";
  const Transition wip{utc(2024, 5, 2, 9, 0), item, "backlog", "wip"};
  struct Case {
    std::string line;
    std::optional<Transition> want;
  } cases[] = {
      {"2024-05-02 09:00  " + pad50(item) + "  backlog → wip", wip},
      // The writer's suffix is ignored; its zone offset does not move the time.
      {"2024-05-02 09:00  " + pad50(item) + "  backlog → wip  +0300  (dev@example.com)", wip},
      // Discovery's lines: unpadded item, no suffix; tabs are blanks too.
      {"2024-05-02 09:00\t\t" + item + "\t\tbacklog\t→\twip", wip},
      {"2024-05-02 09:00  " + item + "  backlog -> wip", std::nullopt},
      {"2024-05-02 09:00 " + item + "  backlog → wip", std::nullopt},
      {"2024-05-02 09:00  ROADMAP login.md  backlog → wip", std::nullopt},
      {" 2024-05-02 09:00  " + item + "  backlog → wip", std::nullopt},
      // Only ASCII blanks separate: a no-break space does not.
      {"2024-05-02 09:00\u00a0\u00a0" + item + "  backlog → wip", std::nullopt},
      // Only ASCII digits are digits.
      {"２024-05-02 09:00  " + item + "  backlog → wip", std::nullopt},
      // Dates and times that do not exist are skipped, not carried over.
      {"2024-02-29 10:00  " + item + "  wip → done",
       Transition{utc(2024, 2, 29, 10, 0), item, "wip", "done"}},
      {"2024-02-30 10:00  " + item + "  wip → done", std::nullopt},
      {"2023-02-29 10:00  " + item + "  wip → done", std::nullopt},
      {"2024-13-01 10:00  " + item + "  wip → done", std::nullopt},
      {"2024-04-00 10:00  " + item + "  wip → done", std::nullopt},
      {"2024-05-02 24:00  " + item + "  wip → done", std::nullopt},
      {"2024-05-02 25:00  " + item + "  wip → done", std::nullopt},
      {"2024-05-02 09:61  " + item + "  wip → done", std::nullopt},
      // Years far from today fit.
      {"0001-01-01 00:00  a.md  wip → done", Transition{utc(1, 1, 1, 0, 0), "a.md", "wip", "done"}},
      {"9999-12-31 23:59  a.md  wip → done",
       Transition{utc(9999, 12, 31, 23, 59), "a.md", "wip", "done"}},
      // A byte that is not UTF-8 is part of the name like any other.
      {"2024-05-02 09:00  a\xff.md  backlog → wip",
       Transition{utc(2024, 5, 2, 9, 0), "a\xff.md", "backlog", "wip"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseTransitionLine(c.line, Zone::kLocal), c.want) << c.line;
}

TEST(TransitionLine, ZoneOfTheReader) {
  testutil::ScopedTZ tz("BRT3");  // three hours behind UTC, no daylight saving
  const std::string line = "2024-05-02 09:00  a.md  backlog → wip  +0000";
  EXPECT_EQ(parseTransitionLine(line, Zone::kLocal)->Timestamp, utc(2024, 5, 2, 12, 0));
  EXPECT_EQ(parseTransitionLine(line, Zone::kUTC)->Timestamp, utc(2024, 5, 2, 9, 0));
  EXPECT_EQ(formatTimestamp(utc(2024, 5, 2, 12, 0), Zone::kLocal), "2024-05-02 09:00");
  EXPECT_EQ(formatTimestamp(utc(2024, 5, 2, 12, 0), Zone::kUTC), "2024-05-02 12:00");
}

TEST(ParseLog, ReadsTheLinesThatMatch) {
  testutil::ScopedTZ tz("UTC0");
  testutil::TempDir dir;
  EXPECT_EQ(ParseLog(dir / "missing/.vorlane-log")->size(), 0u);

  dir.Write(".vorlane-log",
            "\n"
            "   \t\n"
            "2024-05-02 09:00  a.md  backlog → wip  +0000\r\n"
            "not a transition\n"
            " 2024-05-03 09:00  b.md  backlog → wip\n"
            "2024-02-30 09:00  c.md  backlog → wip\n"
            "2024-05-04 10:30  a.md  wip → done");  // no final LF
  auto got = ParseLog(dir / ".vorlane-log");
  ASSERT_TRUE(got.ok()) << got.error().message;
  const std::vector<Transition> want = {{utc(2024, 5, 2, 9, 0), "a.md", "backlog", "wip"},
                                        {utc(2024, 5, 4, 10, 30), "a.md", "wip", "done"}};
  EXPECT_EQ(*got, want);
}

TEST(ParseLog, LineLengthLimitAndOpenFailures) {
  testutil::ScopedTZ tz("UTC0");
  testutil::TempDir dir;
  const std::string good = "2024-05-02 09:00  a.md  backlog → wip";
  // 65,535 bytes before the LF are allowed, a CR among them; one more is not.
  const std::string longest = good + std::string(65535 - good.size() - 1, ' ') + "\r";
  dir.Write("ok", longest + "\n" + good + "\n");
  auto ok = ParseLog(dir / "ok");
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(ok->size(), 2u);

  dir.Write("long", good + "\n" + std::string(65536, 'x') + "\n" + good + "\n");
  auto bad = ParseLog(dir / "long");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "metrics: ler log: line longer than 65535 bytes");

  // The same limit holds for a last line without LF.
  dir.Write("tail", good + "\n" + std::string(65536, 'x'));
  EXPECT_FALSE(ParseLog(dir / "tail").ok());

  // Neither a folder nor a named pipe is read (the pipe is not waited on).
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const char* name : {"folder", "fifo"}) {
    auto r = ParseLog(dir / name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().message,
              "metrics: abrir log: open " + (dir / name) + ": not a regular file");
  }
}

}  // namespace
}  // namespace vorlane::metrics
