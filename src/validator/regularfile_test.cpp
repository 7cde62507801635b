/*
 * Tests the regular-file reader, the rule wrappers, the per-run read cache and the marker check
 * against a fresh temporary folder, including the exact text of each finding and error.
 */
#include "validator/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vorlane::validator {
namespace {

// Scratch folder for one test; the path is made canonical so expected messages match the paths the
// code reports.
struct TempDir {
  std::string dir;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vl-regfile-XXXXXX").string();
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = std::filesystem::canonical(tmpl).string();
  }
  ~TempDir() {
    std::error_code ec;
    // A test may leave "locked" with no permissions; restoring them first lets remove_all empty
    // it, and the error code is ignored when the folder does not exist.
    std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir);
  }
  std::string operator/(const std::string& rel) const { return dir + "/" + rel; }
  void Write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(*this / rel).parent_path());
    std::ofstream(*this / rel, std::ios::binary) << text;
  }
};

TEST(ValidatorRegularFile, ReadsOnlyRegularFiles) {
  TempDir t;
  t.Write("a.md", "hello\n");
  ASSERT_EQ(::symlink((t / "a.md").c_str(), (t / "link.md").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((t / "dir").c_str(), 0755), 0);

  EXPECT_EQ(readRegularFile(t / "a.md").value(), "hello\n");
  EXPECT_EQ(readRegularFile(t / "link.md").value(), "hello\n");  // the link is followed
  // Both are rejected by the fstat check after a nonblocking open, with kNotRegular.
  for (const char* irregular : {"pipe", "dir"}) {
    auto r = readRegularFile(t / irregular);  // a pipe without a writer: never waited on
    ASSERT_FALSE(r.ok()) << irregular;
    EXPECT_EQ(r.error().message, "not a regular file");
    EXPECT_TRUE(r.error().Is(ErrorKind::kNotRegular));
  }
  auto missing = readRegularFile(t / "none.md");
  ASSERT_FALSE(missing.ok());
  // The message comes from the failed open with its errno text, and the kind is kNotExist.
  EXPECT_EQ(missing.error().message, "open " + (t / "none.md") + ": no such file or directory");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));
}

TEST(ValidatorRegularFile, RuleWrappersReportFailuresAsFindings) {
  TempDir t;
  t.Write("docs/b.md", "");
  t.Write("docs/a.md", "x");
  t.Write("docs/sub/c.md", "");
  ASSERT_EQ(::symlink((t / "docs/sub").c_str(), (t / "docs/z-link").c_str()), 0);
  // A link to a folder and a FIFO whose name holds a double quote.
  ASSERT_EQ(::mkfifo((t / "docs/p\"ipe").c_str(), 0644), 0);

  std::vector<std::string> findings;
  // Directories are left out; a link to one is not a directory.
  EXPECT_EQ(listDirForRule("r", t / "docs", findings),
            (std::vector<std::string>{"a.md", "b.md", "p\"ipe", "z-link"}));
  EXPECT_TRUE(listDirForRule("r", t / "missing", findings).empty());
  EXPECT_TRUE(findings.empty());  // a missing folder is silent

  // A file given as a folder fails with "not a directory", which is reported.
  EXPECT_TRUE(listDirForRule("wip_has_req", t / "docs/a.md", findings).empty());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], "wip_has_req: could not inspect \"" + (t / "docs/a.md") +
                             "\": open " + (t / "docs/a.md") + ": not a directory");

  findings.clear();
  EXPECT_EQ(readFileForRule("r", t / "docs/a.md", findings), std::optional<std::string>("x"));
  // The quote in the FIFO's name is escaped by text::Quote in the finding.
  EXPECT_FALSE(readFileForRule("r", t / "docs/p\"ipe", findings));
  EXPECT_FALSE(readFileForRule("r", t / "docs/gone.md", findings));
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0], "r: could not inspect \"" + (t / "docs/p\\\"ipe") +
                             "\": not a regular file");
  EXPECT_EQ(findings[1], "r: could not inspect \"" + (t / "docs/gone.md") + "\": open " +
                             (t / "docs/gone.md") + ": no such file or directory");
}

TEST(ValidatorRegularFile, UnreadableFolderIsAFinding) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir t;
  t.Write("locked/a.md", "");
  ASSERT_EQ(::chmod((t / "locked").c_str(), 0), 0);
  std::vector<std::string> findings;
  // The folder stays locked here; TempDir's destructor restores it before removing.
  EXPECT_TRUE(listDirForRule("r", t / "locked", findings).empty());
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], "r: could not inspect \"" + (t / "locked") + "\": open " +
                             (t / "locked") + ": permission denied");
}

TEST(ValidatorRegularFile, OneRunSharesWhatItReads) {
  TempDir t;
  t.Write("docs/a.md", "x");
  ASSERT_EQ(::symlink("gone.md", (t / "docs/dangling.md").c_str()), 0);
  ASSERT_EQ(::symlink("a.md", (t / "docs/link.md").c_str()), 0);
  // No ScopedReadCache exists yet, so there is no memo storage.
  EXPECT_EQ(runMemo("k"), nullptr);  // no run, no memo
  {
    ScopedReadCache run;
    auto first = readRegularFileShared(t / "docs/a.md");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(**first, "x");
    // The second call returns the cached pointer, so the file was read once.
    EXPECT_EQ(readRegularFileShared(t / "docs/a.md")->get(), first->get());  // read once
    EXPECT_EQ(readRegularFile(t / "docs/a.md").value(), "x");

    // A list of documents: the texts, and the same findings as readFileForRule.
    std::vector<Doc> docs = readDocs({t / "docs/a.md", t / "docs/none.md"});
    std::vector<std::string> findings, expected;
    ASSERT_NE(docTextForRule("r", docs[0], findings), nullptr);
    EXPECT_EQ(*docTextForRule("r", docs[0], findings), "x");
    EXPECT_EQ(docTextForRule("r", docs[1], findings), nullptr);
    EXPECT_FALSE(readFileForRule("r", t / "docs/none.md", expected));
    EXPECT_EQ(findings, expected);

    // A folder the run has listed vouches for its plain entries: one removed
    // later (which a run never does) still counts ...
    t.Write("docs/gone.md", "");
    // The folder is listed during the run while gone.md still exists; the unlink and late.md come
    // after.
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
    // "./" makes the path differ from the listed form, so it is looked up and the removed file is
    // not found.
    EXPECT_FALSE(pathExists(t / "docs/./gone.md"));
    EXPECT_TRUE(pathExists(t / "docs/../docs/late.md"));

    std::any* memo = runMemo("k");
    ASSERT_NE(memo, nullptr);
    *memo = 42;
    // Not the outermost scope, so it neither creates nor deletes the cache.
    ScopedReadCache nested;  // shares the outer run's memo
    EXPECT_EQ(std::any_cast<int>(*runMemo("k")), 42);
  }
  // The outer scope deleted the cache, so its memos and listings are gone.
  EXPECT_EQ(runMemo("k"), nullptr);
  EXPECT_FALSE(pathExists(t / "docs/gone.md"));  // outside a run: the file system answers
}

TEST(ValidatorRegularFile, ContentHasMarker) {
  const std::vector<std::string> markers = {"## Acceptance Criteria", "## AC"};
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"## Acceptance Criteria\n- [ ] works\n", true},
      {"## Acceptance Criteria: done\n", true},
      {"no marker here\n", false},
      {"## Acceptance Criteria \n", false},
      {"## Acceptance Criteria \r\n", false},
      // an empty occurrence anywhere disqualifies the marker
      {"## Acceptance Criteria x\n## Acceptance Criteria \n", false},
      // … but the next marker may still qualify
      {"## Acceptance Criteria \n## AC\n", true},
      {"## Acceptance Criteria", true},  // at the very end, no line end
  };
  // Each case prints its text on failure so the failing input is shown.
  for (const Case& c : cases) EXPECT_EQ(contentHasMarker(c.text, markers), c.want) << c.text;
  EXPECT_FALSE(contentHasMarker("## AC\n", {}));
}

}  // namespace
}  // namespace vorlane::validator
