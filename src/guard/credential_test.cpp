/*
 * Checks that credWriteAttention writes one JSON attention line into
 * .vorlane-credential-guard.json under the given directory, creating missing directories with mode
 * 0755 and the file with 0644 even under a restrictive umask, and that an existing longer file is
 * replaced entirely.
 */
#include "guard/credential.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/runenv.h"
#include "base/testutil.h"

namespace vorlane::guard {
namespace {

mode_t ModeOf(const std::string& p) {
  struct stat st {};
  // Only the permission bits are kept, including setuid, setgid and sticky; the file-type bits of
  // st_mode are dropped.
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(CredWriteAttention, OneLineWithFixedModesWhateverTheUmask) {
  testutil::TempDir t;
  // With umask 077 in force, the expected 0755 and 0644 can only come from modes set explicitly.
  testutil::Umask umask(077);
  auto saved = runenv::now;
  // A fixed clock makes the timestamp in the written line predictable; the saved clock is put back
  // after both writes.
  runenv::now = [] { return testutil::UTCTime(2026, 3, 4, 5, 6, 7); };
  t.Write("x/old/.vorlane-credential-guard.json", std::string(500, '#'));  // longer than the line
  credWriteAttention(t.dir, "plans/roadmaps", "AWS access key");
  credWriteAttention(t.dir, "x/old", "JWT");
  runenv::now = saved;

  auto line = [](const std::string& label) {
    return R"({"tool":"credential-guard","message":"Possible )" + label +
           R"( detected in tool payload - review before materializing credentials in plain )"
           R"(text.","level":"action_required","timestamp":"2026-03-04T05:06:07Z"})"
           "\n";
  };
  EXPECT_EQ(t.Read("plans/roadmaps/.vorlane-credential-guard.json"), line("AWS access key"));
  EXPECT_EQ(ModeOf(t / "plans"), 0755u);
  EXPECT_EQ(ModeOf(t / "plans/roadmaps"), 0755u);
  EXPECT_EQ(ModeOf(t / "plans/roadmaps/.vorlane-credential-guard.json"), 0644u);
  // Replaced whole, not overwritten in part.
  EXPECT_EQ(t.Read("x/old/.vorlane-credential-guard.json"), line("JWT"));
}

}  // namespace
}  // namespace vorlane::guard
