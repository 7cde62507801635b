/*
 * Tests content hashing on files, links and directories in a temporary tree. It drives the four
 * outcomes of runFileTarget with a scripted writer. It also checks that withChdir returns to the
 * starting directory both when fn fails and when the directory is missing.
 */
#include "update/filestate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/fs.h"
#include "base/testutil.h"
#include "integrations/sha256.h"

namespace vorlane::update {
namespace {

using integrations::sha256Hex;

// The tree holds a plain file, nested files, an empty directory, a link to the file, a dangling
// link and a link inside d, so each branch of hashPathContent is reached.
TEST(HashPathContent, FilesLinksAndDirectories) {
  testutil::TempDir t;
  t.Write("f", "abc");
  t.Write("d/x", "1");
  t.Write("d/sub/y", "2");
  std::filesystem::create_directory(t / "empty");
  std::filesystem::create_symlink(t / "f", t / "link");
  std::filesystem::create_symlink(t / "nowhere", t / "dangling");
  std::filesystem::create_symlink(t / "f", t / "d/l");

  EXPECT_EQ(hashPathContent(t / "absent"), "");
  // A dangling link gives the empty hash like an absent path, since its status cannot be read
  // through the link.
  EXPECT_EQ(hashPathContent(t / "dangling"), "");
  EXPECT_EQ(hashPathContent(t / "f"), sha256Hex("abc"));
  EXPECT_EQ(hashPathContent(t / "link"), sha256Hex("abc"));
  // An empty directory hashes to the digest of the empty text, not to "", so it counts as present.
  EXPECT_EQ(hashPathContent(t / "empty"), sha256Hex(""));
  // Entries sorted by their relative path; a link counts by its target's content.
  EXPECT_EQ(
      hashPathContent(t / "d"),
      sha256Hex("l:" + sha256Hex("abc") + "\nsub/y:" + sha256Hex("2") + "\nx:" + sha256Hex("1")));
  EXPECT_EQ(hashRelPaths(t.dir, {"f", "absent"}), (std::vector<std::string>{sha256Hex("abc"), ""}));
}

// Each case runs in a fresh tree, and the owned paths are a/f and b. Since b is never created, its
// hash stays "" throughout. "Absent, writer creates nothing" stays missing even though the writer
// ran, and "removed" is updated because a hash was present before.
TEST(RunFileTarget, FourStates) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: absent
    bool install_missing;
    // What the writer does: "" nothing, "=" same bytes, "rm" removes, "err"
    // fails, anything else is the new content.
    std::string write;
    std::string want;
    bool writer_runs;
  } cases[] = {
      {"absent, no install", nullptr, false, "new", "missing", false},
      {"absent, writer creates nothing", nullptr, true, "", "missing", true},
      {"absent, installed", nullptr, true, "new", "updated", true},
      {"same bytes", "old", false, "=", "skipped", true},
      {"changed", "old", false, "new", "updated", true},
      {"removed", "old", false, "rm", "updated", true},
      {"writer fails", "old", false, "err", "failed", true},
  };
  for (const Case& c : cases) {
    testutil::TempDir t;
    if (c.before != nullptr) t.Write("a/f", c.before);
    bool ran = false;
    auto writer = [&](const std::string& dir) -> Status {
      ran = true;
      EXPECT_EQ(dir, t.dir);
      if (c.write == "err") return MakeError("boom");
      if (c.write == "rm") return fs::Remove(t / "a/f");
      if (c.write == "=")
        t.Write("a/f", c.before);
      else if (!c.write.empty())
        t.Write("a/f", c.write);
      return Status::Ok();
    };
    // Only InstallMissing is set; the other options keep their defaults.
    TargetResult r = runFileTarget("id", "a/f, b", t.dir, {"a/f", "b"}, writer,
                                   {.InstallMissing = c.install_missing});
    EXPECT_EQ(r.State, c.want) << c.name;
    EXPECT_EQ(ran, c.writer_runs) << c.name;
    EXPECT_EQ(r.ID, "id");
    EXPECT_EQ(r.Path, "a/f, b");
    // Message carries the writer's error text only in the failing case.
    EXPECT_EQ(r.Message, c.write == "err" ? "boom" : "") << c.name;
  }
}

// Fn's error comes back unchanged, and the directory is restored even though fn failed.
TEST(WithChdir, RunsThereAndComesBack) {
  testutil::TempDir t;
  const std::string before = std::filesystem::current_path().string();
  std::string seen;
  Status s = withChdir(t.dir, [&]() -> Status {
    seen = std::filesystem::current_path().string();
    return MakeError("inner");
  });
  EXPECT_EQ(s.error().message, "inner");
  EXPECT_EQ(seen, t.dir);
  EXPECT_EQ(std::filesystem::current_path().string(), before);

  bool ran = false;
  // Entering a missing directory fails before fn runs, and the working directory stays where it
  // was.
  Status missing = withChdir(t / "absent", [&] {
    ran = true;
    return Status::Ok();
  });
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(ran);
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

}  // namespace
}  // namespace vorlane::update
