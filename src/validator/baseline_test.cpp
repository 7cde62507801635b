/*
 * Tests the baseline and lenient-mode functions: the exact bytes of formatBaseline, strict date
 * parsing, the lenient window against a fixed "now" and time zone, demotion of violations, and the
 * baseline file round trip. The file tests run in a fresh temporary directory with validatorNow
 * and validatorGetwd replaced, so the timestamp and path check that SaveBaseline uses are fixed.
 * TearDown restores both hooks and the old working directory before deleting the temporary one, so
 * later tests see the real clock and directory.
 */
#include "base/testutil.h"
#include "validator/baseline.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "validator/validator.h"

namespace vorlane::validator {
namespace {

using Clock = std::chrono::system_clock;

using testutil::ScopedTZ;

// Shorthand so cases read as calendar dates; the defaults give midnight UTC, the instant
// parseLenientDate returns for a valid date.
Clock::time_point utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return testutil::UTCTime(y, mo, d, h, mi, s);
}

TEST(ValidatorBaseline, FileBytes) {
  // Empty lists come out as null rather than [], and the text has no final newline.
  EXPECT_EQ(formatBaseline({"2026-12-13T17:10:12Z", {}, {}}),
            "{\n  \"created\": \"2026-12-13T17:10:12Z\",\n  \"violations\": null,\n"
            "  \"warnings\": null\n}");
  EXPECT_EQ(formatBaseline({"2026-12-13T17:10:12Z", {"a <b> & \"c\"", "ção\t"}, {"w"}}),
            "{\n  \"created\": \"2026-12-13T17:10:12Z\",\n  \"violations\": [\n"
            "    \"a \\u003cb\\u003e \\u0026 \\\"c\\\"\",\n    \"ção\\t\"\n  ],\n"
            "  \"warnings\": [\n    \"w\"\n  ]\n}");
}

// Covers calendar validity and strict shape. 2028 and 2000 have a Feb 29 but 2027 and 1900 do not,
// and April has 30 days. Month and day need two digits, and blanks, a time part or other
// separators are all rejected.
TEST(ValidatorBaseline, LenientDates) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2028-12-12", true},  {"2028-02-29", true},   {"2027-02-29", false},
      {"2026-04-31", false}, {"2026-13-01", false},  {"2026-00-10", false},
      {"2026-01-00", false}, {"2026-1-05", false},   {"2026-01-5", false},
      {"2026-01-05 ", false}, {" 2026-01-05", false}, {"2026-01-05T00:00:00Z", false},
      {"", false},           {"20260105", false},    {"2026/01/05", false},
      {"2000-02-29", true},  {"1900-02-29", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLenientDate(c.text).has_value(), c.valid) << c.text;
  // A valid date maps to midnight UTC of that day, not to local midnight.
  EXPECT_EQ(parseLenientDate("2028-12-12"), utc(2028, 12, 12));
}

TEST(ValidatorBaseline, LenientWindow) {
  // With the zone at UTC, the local calendar that the 730-day horizon counts in agrees with UTC
  // for the whole table.
  ScopedTZ tz("UTC");
  const Clock::time_point now = utc(2026, 12, 13, 12);
  // From noon on 2026-12-13, 730 days ahead is noon on 2028-12-12, because 2028 has a Feb 29.
  // Midnight of 2028-12-12 is inside that window and midnight of 2028-12-13 is outside it.
  // Midnight of 2026-12-13 is already before now. The mode must be exactly "lenient", and an
  // unparsable date gives no deadline.
  struct Case {
    const char* mode;
    const char* until;
    bool lenient;
  } cases[] = {
      {"lenient", "2028-12-12", true},   // midnight lies less than 730 days ahead
      {"lenient", "2028-12-13", false},  // beyond the horizon
      {"lenient", "2026-12-14", true},
      {"lenient", "2026-12-13", false},  // the deadline day itself, from midnight on
      {"lenient", "2025-01-01", false},  // past
      {"Lenient", "2027-01-01", false},
      {"LENIENT", "2027-01-01", false},
      {"strict", "2027-01-01", false},
      {"lenient", "", false},
      {"lenient", "2027-1-01", false},
      {"lenient", "2027-01-01 ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isLenientFor(c.mode, parseLenientDate(c.until), now), c.lenient)
        << c.mode << " " << c.until;
  // The horizon counts calendar days in local time: from a zone east of UTC
  // the local date is already the next day.
  ScopedTZ tokyo("Asia/Tokyo");  // 2026-12-13 21:00 local
  // At 12:00 UTC it is 21:00 on the same date in Tokyo, so the UTC results hold.
  EXPECT_TRUE(isLenientFor("lenient", parseLenientDate("2028-12-12"), now));
  EXPECT_FALSE(isLenientFor("lenient", parseLenientDate("2028-12-13"), now));
  // At 23:00 UTC the Tokyo date is already 2026-12-14, and a deadline of 2028-12-12 stays inside
  // the window.
  EXPECT_TRUE(isLenientFor("lenient", parseLenientDate("2028-12-12"), utc(2026, 12, 13, 23)));
}

TEST(ValidatorBaseline, GovernanceModeFromConfig) {
  // A default config gives "strict" and no deadline. Setting both fields gives the mode as written
  // and midnight UTC of the date.
  config::ProjectConfig cfg;
  GovernanceMode m = governanceModeFrom(cfg);
  EXPECT_EQ(m.mode, "strict");
  EXPECT_FALSE(m.deadline);
  cfg.GovernanceMode = "lenient";
  cfg.LenientUntil = "2027-03-31";
  m = governanceModeFrom(cfg);
  EXPECT_EQ(m.mode, "lenient");
  EXPECT_EQ(m.deadline, utc(2027, 3, 31));
}

TEST(ValidatorBaseline, LenientDemotionKeepsTwoRules) {
  TaggedLists in;
  in.violations = {{"wip_has_req", "a"},
                   {"ref_targets_exist", "b"},
                   {"", "scope"},
                   {"req_roadmap_lifecycle", "c"},
                   {"origin_main_anchor", "weak"}};
  in.warnings = {{"stale_wip", "w"}};
  // Every violation except those of req_roadmap_lifecycle and ref_targets_exist moves, in its
  // original order, after the existing warnings. A finding with an empty rule is demoted too.
  TaggedLists out = demoteLenient(in);
  EXPECT_EQ(out.violations, (std::vector<TaggedMsg>{{"ref_targets_exist", "b"},
                                                    {"req_roadmap_lifecycle", "c"}}));
  EXPECT_EQ(out.warnings, (std::vector<TaggedMsg>{{"stale_wip", "w"},
                                                  {"wip_has_req", "a"},
                                                  {"", "scope"},
                                                  {"origin_main_anchor", "weak"}}));
}

// A fresh working directory and a fixed validator clock for one test.
class ValidatorBaselineFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vl-baseline-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // canonical resolves any symlinks in the temporary path, giving the real directory that chdir
    // enters.
    dir_ = std::filesystem::canonical(tmpl).string();
    old_ = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    // Both hooks are saved, because a test may replace validatorGetwd even though SetUp does not.
    savedNow_ = validatorNow;
    savedGetwd_ = validatorGetwd;
    // The clock is 700 ms past the second, yet the saved stamp reads 17:10:12Z, which shows that
    // fractions are dropped.
    validatorNow = [] { return utc(2026, 12, 13, 17, 10, 12) + std::chrono::milliseconds(700); };
  }
  void TearDown() override {
    validatorNow = savedNow_;
    validatorGetwd = savedGetwd_;
    // The test leaves the directory before remove_all deletes it, so it is not the current
    // directory at that point.
    ASSERT_EQ(::chdir(old_.c_str()), 0);
    std::filesystem::remove_all(dir_);
  }
  static std::string read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static void write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  std::string dir_, old_;
  std::function<Clock::time_point()> savedNow_;
  std::function<Result<std::string>()> savedGetwd_;
};

TEST_F(ValidatorBaselineFile, SaveWritesExactBytesAndKeepsAnExistingMode) {
  // The first save creates the file with mode 0644. After a chmod to 0600, a second save replaces
  // the content but keeps 0600.
  ASSERT_TRUE(SaveBaseline({}, {}).ok());
  EXPECT_EQ(read(".vorlane-baseline.json"),
            "{\n  \"created\": \"2026-12-13T17:10:12Z\",\n  \"violations\": null,\n"
            "  \"warnings\": null\n}");
  struct stat st;
  ASSERT_EQ(::stat(".vorlane-baseline.json", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  ASSERT_EQ(::chmod(".vorlane-baseline.json", 0600), 0);
  ASSERT_TRUE(SaveBaseline({"v"}, {}).ok());
  ASSERT_EQ(::stat(".vorlane-baseline.json", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read(".vorlane-baseline.json"),
            "{\n  \"created\": \"2026-12-13T17:10:12Z\",\n  \"violations\": [\n    \"v\"\n"
            "  ],\n  \"warnings\": null\n}");
}

TEST_F(ValidatorBaselineFile, SaveRefusesWithoutAWorkingDirectory) {
  // With getwd failing, the guard refuses before writing, and the whole message chain is checked.
  // No file is created.
  validatorGetwd = [] { return Result<std::string>(MakeError("getwd: gone")); };
  Status s = SaveBaseline({}, {});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "refusing write to .vorlane-baseline.json: cannot verify containment: getwd: gone");
  EXPECT_FALSE(std::filesystem::exists(".vorlane-baseline.json"));
}

TEST_F(ValidatorBaselineFile, LoadDecodesLeniently) {
  // A missing file is success with an empty optional.
  auto none = LoadBaseline();
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  // Keys match regardless of case, unknown keys are ignored, a null entry reads as "", and a null
  // list reads as empty.
  write(".vorlane-baseline.json",
        "{\"Violations\": [\"a\", null], \"WARNINGS\": null, \"extra\": 1, \"created\": \"x\"}");
  auto loaded = LoadBaseline();
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->violations, (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE((*loaded)->warnings.empty());

  // Each malformed text fails through filterBaselineTagged with the load prefix, then the read
  // prefix. The check rfind(..., 0) == 0 is a prefix test.
  for (const char* bad : {"{\"violations\": \"a\"}", "[1]", "{\"warnings\": [1]}", "{", ""}) {
    write(".vorlane-baseline.json", bad);
    auto r = filterBaselineTagged({});
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().message.rfind("erro ao carregar baseline: erro ao ler baseline: ", 0), 0u)
        << r.error().message;
  }
}

TEST_F(ValidatorBaselineFile, FilterMatchesExactTextsWithinTheSameKind) {
  // Violations are matched only against recorded violations, and warnings only against recorded
  // warnings. The match is on exact text, so "v1 " survives. The credential_guard rules are never
  // hidden, even when their text is recorded. A finding with an empty rule is filtered like any
  // other, so {"", "w1"} goes.
  write(".vorlane-baseline.json",
        "{\"violations\": [\"v1\", \"cred\", \"w-as-v\"], \"warnings\": [\"w1\", \"v2\"]}");
  TaggedLists in;
  in.violations = {{"wip_has_req", "v1"},
                   {"wip_has_req", "v1 "},
                   {"", "v2"},
                   {"credential_guard_hook_resolvable", "cred"},
                   {"credential_guard_script_integrity", "v1"},
                   {"credential_guard_mode_downgrade", "v1"},
                   {"origin_main_anchor", "w-as-v"}};
  in.warnings = {{"stale_wip", "w1"}, {"stale_wip", "w-as-v"}, {"", "w1"}};
  auto out = filterBaselineTagged(in);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->violations, (std::vector<TaggedMsg>{{"wip_has_req", "v1 "},
                                                     {"", "v2"},
                                                     {"credential_guard_hook_resolvable", "cred"},
                                                     {"credential_guard_script_integrity", "v1"},
                                                     {"credential_guard_mode_downgrade", "v1"}}));
  EXPECT_EQ(out->warnings, (std::vector<TaggedMsg>{{"stale_wip", "w-as-v"}}));
}

}  // namespace
}  // namespace vorlane::validator
