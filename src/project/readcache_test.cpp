#include "project/readcache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vorlane::project {
namespace {

struct TempDir {
  std::string dir;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vl-regfile-XXXXXX").string();
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = std::filesystem::canonical(tmpl).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir);
  }
  std::string operator/(const std::string& rel) const { return dir + "/" + rel; }
  void Write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(*this / rel).parent_path());
    std::ofstream(*this / rel, std::ios::binary) << text;
  }
};

TEST(ProjectReadCache, ReadsOnlyRegularFiles) {
  TempDir t;
  t.Write("a.md", "hello\n");
  ASSERT_EQ(::symlink((t / "a.md").c_str(), (t / "link.md").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((t / "dir").c_str(), 0755), 0);

  EXPECT_EQ(readRegularFile(t / "a.md").value(), "hello\n");
  EXPECT_EQ(readRegularFile(t / "link.md").value(), "hello\n");  // the link is followed
  for (const char* irregular : {"pipe", "dir"}) {
    auto r = readRegularFile(t / irregular);  // a pipe without a writer: never waited on
    ASSERT_FALSE(r.ok()) << irregular;
    EXPECT_EQ(r.error().message, "not a regular file");
    EXPECT_TRUE(r.error().Is(ErrorKind::kNotRegular));
  }
  auto missing = readRegularFile(t / "none.md");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "open " + (t / "none.md") + ": no such file or directory");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));
}

TEST(ProjectReadCache, OneRunSharesWhatItReads) {
  TempDir t;
  t.Write("docs/a.md", "x");
  ASSERT_EQ(::symlink("gone.md", (t / "docs/dangling.md").c_str()), 0);
  ASSERT_EQ(::symlink("a.md", (t / "docs/link.md").c_str()), 0);
  EXPECT_EQ(runMemo("k"), nullptr);  // no run, no memo
  {
    ScopedReadCache run;
    auto first = readRegularFileShared(t / "docs/a.md");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(**first, "x");
    EXPECT_EQ(readRegularFileShared(t / "docs/a.md")->get(), first->get());  // read once
    EXPECT_EQ(readRegularFile(t / "docs/a.md").value(), "x");

    // A list of documents: the texts, and the same errors as readRegularFile.
    std::vector<Doc> docs = readDocs({t / "docs/a.md", t / "docs/none.md"});
    ASSERT_TRUE(docs[0].text.ok());
    EXPECT_EQ(docs[0].text->get(), first->get());
    ASSERT_FALSE(docs[1].text.ok());
    EXPECT_EQ(docs[1].text.error().message, readRegularFile(t / "docs/none.md").error().message);

    // A folder the run has listed vouches for its plain entries: one removed
    // later (which a run never does) still counts ...
    t.Write("docs/gone.md", "");
    ASSERT_TRUE(readDirTypes(t / "docs").ok());
    ASSERT_EQ(::unlink((t / "docs/gone.md").c_str()), 0);
    t.Write("docs/late.md", "");
    EXPECT_TRUE(pathExists(t / "docs/a.md"));
    EXPECT_TRUE(pathExists(t / "docs/gone.md"));
    // ... while names it lacks, links and paths not written cleanly are
    // looked up.
    EXPECT_TRUE(pathExists(t / "docs/late.md"));
    EXPECT_FALSE(pathExists(t / "docs/none.md"));
    EXPECT_TRUE(pathExists(t / "docs/link.md"));
    EXPECT_FALSE(pathExists(t / "docs/dangling.md"));
    EXPECT_FALSE(pathExists(t / "docs/./gone.md"));
    EXPECT_TRUE(pathExists(t / "docs/../docs/late.md"));

    std::any* memo = runMemo("k");
    ASSERT_NE(memo, nullptr);
    *memo = 42;
    ScopedReadCache nested;  // shares the outer run's memo
    EXPECT_EQ(std::any_cast<int>(*runMemo("k")), 42);
  }
  EXPECT_EQ(runMemo("k"), nullptr);
  EXPECT_FALSE(pathExists(t / "docs/gone.md"));  // outside a run: the file system answers
}

}  // namespace
}  // namespace vorlane::project
