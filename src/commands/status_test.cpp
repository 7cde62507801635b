// The report's sections that take their data from other rules' readings.
#include "commands/status.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::commands {
namespace {

using validator::BlockedREQMap;
using validator::statusBlockedREQs;

// Fixture that clears the global statusBlockedREQs hook before each test and puts the earlier
// value back afterwards, so a replacement made in one test never reaches another test in the
// process.
class StatusReportTest : public project::ProjectDirTest {
 protected:
  void SetUp() override {
    ProjectDirTest::SetUp();
    // Save before clearing: TearDown restores exactly this value, whatever the test assigned in
    // between.
    saved_ = statusBlockedREQs;
    statusBlockedREQs = nullptr;
  }
  void TearDown() override {
    statusBlockedREQs = saved_;
    ProjectDirTest::TearDown();
  }

 private:
  // decltype keeps the saved copy's type identical to the hook's declared type.
  decltype(validator::statusBlockedREQs) saved_;
};

TEST_F(StatusReportTest, BlockedREQsSectionListsEachADRWithItsStatus) {
  // Two ADR layouts, front matter and a table row (the second one in a subdirectory); the expected
  // text shows each status is read from both forms.
  Write("docs/adr/ADR-1.md", "---\nstatus: Draft\n---\n");
  Write("docs/adr/sub/ADR-2.md", "# ADR\n| Status: Proposed | Date: x |\n");
  config::ProjectConfig cfg = config::DefaultConfig();
  const std::string done = "\n✅ Done (last 5)\n";

  // Unset: the section is absent.
  std::string report = statusReport(cfg);
  EXPECT_EQ(report.find("⏳"), std::string::npos);

  // The literal lists REQ-b first, but the expected text puts REQ-a first and shows only base
  // names. The heading count 2 is the number of REQs, not of the three ADR lines.
  statusBlockedREQs = [](const config::ProjectConfig&) {
    return Result<BlockedREQMap>(BlockedREQMap{
        {"docs/req/REQ-b.md", {"ADR-2.md"}},
        {"docs/req/REQ-a.md", {"ADR-1.md", "ADR-2.md"}},
    });
  };
  report = statusReport(cfg);
  // The section must sit directly between the Blocked heading and the Done heading.
  EXPECT_NE(report.find("\n❌ Blocked (0)\n"
                        "\n⏳ REQs blocked by not-accepted ADRs (2)\n"
                        "   REQ-a.md\n"
                        "     → ADR-1.md (Draft)\n"
                        "     → ADR-2.md (Proposed)\n"
                        "   REQ-b.md\n"
                        "     → ADR-2.md (Proposed)\n" +
                        done),
            std::string::npos)
      << report;

  // An empty map or a failed reading adds nothing.
  statusBlockedREQs = [](const config::ProjectConfig&) { return Result<BlockedREQMap>(BlockedREQMap{}); };
  EXPECT_EQ(statusReport(cfg).find("⏳"), std::string::npos);
  statusBlockedREQs = [](const config::ProjectConfig&) { return Result<BlockedREQMap>(MakeError("req_dir refused")); };
  EXPECT_EQ(statusReport(cfg).find("⏳"), std::string::npos);
}

}  // namespace
}  // namespace vorlane::commands
