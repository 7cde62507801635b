/*
 * Checks the transition-log parser and the stale_wip rule against real files. The parser cases fix
 * the zone three hours behind UTC, so every expected time is the written local time plus three
 * hours. The StaleWip fixture swaps the validator's clock for its own `now` field, which tests may
 * advance between calls. It also writes roadmaps with chosen modification times. Each test then
 * compares validateStaleWIP's findings, in order, with what the log lines it wrote imply.
 */
#include "base/testutil.h"
#include "validator/rules_wip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "project/testdir.h"
#include "validator/validator.h"

namespace vorlane::validator {
namespace {

using Clock = std::chrono::system_clock;

using testutil::ScopedTZ;

// Expected times are built in UTC, so they hold whatever zone a case sets.
Clock::time_point utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return testutil::UTCTime(y, mo, d, h, mi, s);
}

TEST(WipTransitionLog, ParseLine) {
  // POSIX zone string: the name "-03" with an offset of three hours west of UTC, so local 14:05 is
  // 17:05 UTC.
  ScopedTZ tz("<-03>3");  // three hours behind UTC, no daylight saving
  struct Case {
    std::string line;
    bool ok;
    Clock::time_point time;
    std::string item, to;
  };
  // In the tab-led case the arrow is found past the extra fields, the target keeps its case, and
  // 23:59 local on the last day of 2026 falls in 2027 in UTC. In "→ wip x" the arrow is the third
  // field, the item, and the search starts at the fourth, so that line has no arrow.
  const std::vector<Case> cases = {
      {"2026-03-01 14:05  ROADMAP-a.md      backlog → wip  -0300  (dev@x.io)", true,
       utc(2026, 3, 1, 17, 5), "ROADMAP-a.md", "wip"},
      // The written offset is ignored: the time is always local.
      {"2026-03-01 14:05  ROADMAP-a.md  backlog → wip  +0530", true, utc(2026, 3, 1, 17, 5),
       "ROADMAP-a.md", "wip"},
      {"2026-03-01 7:05 alice/R.md wip -> done", true, utc(2026, 3, 1, 10, 5), "alice/R.md",
       "done"},
      {"\t2026-12-31   23:59   R.md   a   b   →   WIP   ", true, utc(2027, 1, 1, 2, 59), "R.md",
       "WIP"},
      {"2026-03-01 14:05 R.md backlog →", false, {}, "", ""},      // nothing after the arrow
      {"2026-03-01 14:05 R.md backlog wip", false, {}, "", ""},    // no arrow
      {"2026-03-01 14:05 → wip x", false, {}, "", ""},             // the item is never the arrow
      {"2026-03-01 14:05 R.md →", false, {}, "", ""},              // fewer than five fields
      {"2026-02-30 14:05 R.md backlog → wip", false, {}, "", ""},  // no such day
      {"2026-3-01 14:05 R.md backlog → wip", false, {}, "", ""},
      {"2026-03-01 24:00 R.md backlog → wip", false, {}, "", ""},
      {"2026-03-01 14:5 R.md backlog → wip", false, {}, "", ""},
      {"2026-03-01 014:05 R.md backlog → wip", false, {}, "", ""},
      {"2026-03-01T14:05 R.md backlog → wip x", false, {}, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<TransitionLogLine> got = parseTransitionLogLine(c.line);
    // A mismatch here ends the test; a rejected line has no fields to compare.
    ASSERT_EQ(got.has_value(), c.ok) << c.line;
    if (!got) continue;
    EXPECT_EQ(got->time, c.time) << c.line;
    EXPECT_EQ(got->item, c.item) << c.line;
    EXPECT_EQ(got->to, c.to) << c.line;
  }
}

class StaleWip : public project::ProjectDirTest {
 protected:
  void SetUp() override {
    project::ProjectDirTest::SetUp();
    // Saving the old clock and installing a lambda that reads `now` through `this` lets a test
    // move time by assigning `now`. TearDown puts the saved clock back, so later tests see the
    // validator's own clock.
    savedNow_ = validatorNow;
    validatorNow = [this] { return now; };
  }
  void TearDown() override {
    validatorNow = savedNow_;
    project::ProjectDirTest::TearDown();
  }
  /// Writes a roadmap whose modification time is `mtime`.
  void Roadmap(const std::string& rel, Clock::time_point mtime) {
    // With AT_FDCWD, utimensat resolves `rel` against the current directory and sets both access
    // and modification time, in whole seconds.
    Write(rel, "# roadmap\n");
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = Clock::to_time_t(mtime);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, rel.c_str(), times, 0), 0) << rel;
  }

  // Members are built in declaration order, so the zone is set before `now` and `cfg` and stays in
  // force for the fixture's whole life.
  ScopedTZ tz{"<-03>3"};
  Clock::time_point now = utc(2026, 5, 10, 12, 0);  // 09:00 local
  config::ProjectConfig cfg = config::DefaultConfig();

 private:
  std::function<Clock::time_point()> savedNow_;
};

TEST_F(StaleWip, AgedFromTheLatestMoveIntoWipElseFromTheFile) {
  const auto monthAgo = now - std::chrono::hours(24 * 30);
  const std::string wip = "docs/roadmaps/wip/";
  Roadmap(wip + "A.md", monthAgo);  // moved exactly 168 hours ago
  Roadmap(wip + "B.md", monthAgo);  // moved 167 hours ago
  Roadmap(wip + "C.md", monthAgo);  // moved twice, lately yesterday
  Roadmap(wip + "D.md", now - std::chrono::hours(24 * 10) - std::chrono::minutes(1));
  Roadmap(wip + "E.md", monthAgo);  // moved with "->"
  Roadmap(wip + "F.md", monthAgo);  // moved in the future
  Roadmap(wip + "G.md", now);       // no move: a fresh file
  Roadmap(wip + "notes.txt", monthAgo);
  // Now is 2026-05-10 09:00 local. A's move at 05-03 09:00 is exactly 168 hours back and counts as
  // 7 days; B's at 10:00 is an hour short. C's latest move into wip is its first line, 05-09, and
  // its move into "blocked" does not count. D's "WIP" is not exactly "wip", so D is aged from its
  // file, 10 days and a minute old. E's finding shows the move's date, 04-30, not its file's. The
  // blank lines bring no message.
  Write("docs/roadmaps/.vorlane-log",
        "2026-05-03 09:00  A.md  backlog → wip  -0300\n"
        "2026-05-03 10:00  B.md  backlog → wip\n"
        "2026-05-09 09:00  C.md  blocked → wip\n"
        "2026-04-01 09:00  C.md  backlog → wip\n"
        "2026-05-01 09:00  C.md  wip → blocked\n"
        "2026-01-01 09:00  D.md  backlog → WIP\n"
        "2026-04-30 09:00  E.md  backlog -> wip\n"
        "2026-05-11 09:00  F.md  backlog → wip\n"
        "\n   \n");
  cfg.StaleWIPDays = 0;  // below 1: the default of 7 days
  EXPECT_EQ(validateStaleWIP(cfg),
            (Findings{"roadmap/wip/A.md has been in WIP for 7 days (last modified 2026-05-03)",
                      "roadmap/wip/D.md has been in WIP for 10 days (last modified 2026-04-30)",
                      "roadmap/wip/E.md has been in WIP for 10 days (last modified 2026-04-30)"}));

  cfg.StaleWIPDays = 30;
  EXPECT_EQ(validateStaleWIP(cfg), Findings{});
  // notes.txt is reported at neither threshold; only Markdown roadmaps are aged.
  now += std::chrono::hours(24 * 30);
  // All but F, moved 29 days before; G is aged from its file, 30 days old now.
  EXPECT_EQ(validateStaleWIP(cfg).size(), 6u);
}

TEST_F(StaleWip, LogProblemsAreReportedForEveryRoadmap) {
  const auto monthAgo = now - std::chrono::hours(24 * 30);
  Roadmap("docs/roadmaps/wip/A.md", now);
  Roadmap("docs/roadmaps/wip/B.md", monthAgo);
  Roadmap("docs/roadmaps/wip/readme.txt", monthAgo);
  // The first line keeps its "\r", as the escaped text in bad1 shows, and is rejected. Each bad
  // line is reported once for A and once for B, before B's finding. A has a fresh file and no
  // valid move, so it is not stale. readme.txt causes no log read.
  Write("docs/roadmaps/.vorlane-log", "2026-05-09 09:00 A.md →\r\nnot a line\n");
  const std::string bad1 =
      "stale_wip: invalid support line in \"docs/roadmaps/.vorlane-log\": \"2026-05-09 09:00 A.md "
      "→\\r\"";
  const std::string bad2 =
      "stale_wip: invalid support line in \"docs/roadmaps/.vorlane-log\": \"not a line\"";
  EXPECT_EQ(validateStaleWIP(cfg),
            (Findings{bad1, bad2, bad1, bad2,
                      "roadmap/wip/B.md has been in WIP for 30 days (last modified 2026-04-10)"}));

  // A log that is not a regular file cannot be inspected, once per roadmap.
  std::filesystem::remove("docs/roadmaps/.vorlane-log");
  // A directory stands where the log file is expected.
  Mkdir("docs/roadmaps/.vorlane-log");
  const std::string inspect =
      "stale_wip: could not inspect \"docs/roadmaps/.vorlane-log\": not a regular file";
  EXPECT_EQ(validateStaleWIP(cfg),
            (Findings{inspect, inspect,
                      "roadmap/wip/B.md has been in WIP for 30 days (last modified 2026-04-10)"}));
}

TEST_F(StaleWip, ByAgentTheLogNamesTheNamespace) {
  cfg.RoadmapNamespacing = "by_agent";
  cfg.Agents = {"alice"};
  Roadmap("docs/roadmaps/alice/wip/A.md", now);
  Roadmap("docs/roadmaps/alice/wip/B.md", now);
  Write("docs/roadmaps/.vorlane-log",
        "2026-05-01 09:00  alice/A.md  backlog → wip\n"
        "2026-05-01 09:00  B.md  backlog → wip\n");
  // B's line names the bare "B.md", not B's by_agent identity "alice/B.md", so B is aged from its
  // fresh file. A's move at 05-01 09:00 local is 9 days before now.
  EXPECT_EQ(validateStaleWIP(cfg),
            Findings{"roadmap/wip/A.md has been in WIP for 9 days (last modified 2026-05-01)"});
  EXPECT_EQ(roadmapLogIdentity("docs/roadmaps/alice/wip/A.md", cfg), "alice/A.md");
  // The folder above "wip" is "." here and "/" below, so the bare file name is used.
  EXPECT_EQ(roadmapLogIdentity("wip/A.md", cfg), "A.md");
  EXPECT_EQ(roadmapLogIdentity("/wip/A.md", cfg), "A.md");

  WIPTransition t = latestWIPTransitionTime("docs/roadmaps/alice/wip/A.md", cfg);
  ASSERT_TRUE(t.time.has_value());
  // The log's 09:00 local reads back as 12:00 UTC.
  EXPECT_EQ(*t.time, utc(2026, 5, 1, 12, 0));
  EXPECT_TRUE(t.messages.empty());
}

}  // namespace
}  // namespace vorlane::validator
