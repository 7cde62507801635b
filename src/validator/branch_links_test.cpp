/*
 * Tests the branch-links file and roadmap resolution inside a ProjectDirTest project, using the
 * default config's folders under docs/roadmaps. Recording writes a link only when one wip roadmap
 * matches, and the test checks the file's exact bytes, key order, escaping and mode. It also
 * checks that a file that cannot be read as links is never overwritten, and that missing folders
 * are created. Without a working directory the write is refused. Resolution is checked case by
 * case: written link, inference over wip and blocked, then done.
 */
#include "validator/branch_links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "project/locators.h"
#include "project/testdir.h"
#include "validator/validator.h"

namespace vorlane::validator {
namespace {

// This is the path BranchLinkPath gives for the default config, as the first expectation at 657
// confirms.
constexpr const char* kLinks = "docs/roadmaps/.vorlane-branch-links.json";

std::string readAll(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Returns 0 when stat fails, so a missing path fails any mode expectation instead of reading an
// unset struct.
mode_t modeOf(const std::string& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class BranchLinksTest : public project::ProjectDirTest {
 protected:
  config::ProjectConfig cfg = config::DefaultConfig();

  BranchRoadmapResolution resolve(const std::string& branch) {
    // Passes the config's own wip, blocked and done folders, as the resolution function requires.
    return ResolveBranchRoadmapForExisting(branch, project::ResolveWIPDirs(cfg), project::ResolveBlockedDirs(cfg),
                                           project::ResolveDoneDirs(cfg), cfg);
  }
};

TEST_F(BranchLinksTest, RecordWritesOneSortedEscapedFile) {
  EXPECT_EQ(BranchLinkPath(cfg), kLinks);
  Write("docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md");
  Write("docs/roadmaps/wip/ROADMAP-2026-01-16-billing.md");
  Write("docs/roadmaps/wip/ROADMAP-2026-01-17-billing-export.md");

  // No match and two matches record nothing, and that is no error.
  ASSERT_TRUE(RecordBranchLink("feat/unrelated", cfg).ok());
  ASSERT_TRUE(RecordBranchLink("feat/billing", cfg).ok());
  EXPECT_FALSE(std::filesystem::exists(kLinks));

  // The slug is normalised for matching, but the stored key is the branch name exactly as given.
  ASSERT_TRUE(RecordBranchLink("feat/Auth_Login", cfg).ok());
  EXPECT_EQ(readAll(kLinks),
            "{\n  \"version\": 1,\n  \"links\": {\n    \"feat/Auth_Login\": "
            "\"ROADMAP-2026-01-15-auth-login.md\"\n  }\n}\n");
  EXPECT_EQ(modeOf(kLinks), 0644);

  // Other entries are kept (an unknown key and the version are not), the
  // branch's own entry is replaced, keys come out in byte order and <, >, &
  // are escaped.
  Write(kLinks,
        "{\"version\": 7, \"extra\": true, \"links\": {\"fix/<z>&\": \"R.md\", "
        "\"feat/Auth_Login\": \"old.md\", \"a\": \"b\"}}");
  // The rewrite keeps every link but replaces the branch's own entry. It drops "extra" and resets
  // version to 1. Keys come out in byte order: "a", then "feat/…", then "fix/…".
  ASSERT_TRUE(writeBranchLink("feat/Auth_Login", "ROADMAP-2026-01-15-auth-login.md", cfg).ok());
  EXPECT_EQ(readAll(kLinks),
            "{\n  \"version\": 1,\n  \"links\": {\n    \"a\": \"b\",\n    \"feat/Auth_Login\": "
            "\"ROADMAP-2026-01-15-auth-login.md\",\n    \"fix/\\u003cz\\u003e\\u0026\": "
            "\"R.md\"\n  }\n}\n");
}

TEST_F(BranchLinksTest, UnreadableFileIsNeverOverwritten) {
  Write("docs/roadmaps/wip/ROADMAP-2026-01-15-auth-login.md");
  const std::vector<std::string> bad = {
      "{\n<<<<<<< HEAD\n  \"links\": {\"feat/a\": \"A.md\"}\n=======\n>>>>>>> other\n}\n",
      "{\"links\": {\"feat/a\": 1}}",
      "{\"links\": [\"feat/a\"]}",
      "[]",
      "",
  };
  // Conflict markers, a non-text value, an array of links, a top-level array and an empty file all
  // fail to load. The error names the path and says the file was left unchanged, and the bytes on
  // disk stay the same.
  for (const std::string& content : bad) {
    Write(kLinks, content);
    Status s = RecordBranchLink("feat/auth-login", cfg);
    ASSERT_FALSE(s.ok()) << content;
    EXPECT_NE(s.error().message.find("read branch links docs/roadmaps/.vorlane-branch-links.json: "),
              std::string::npos)
        << s.error().message;
    EXPECT_NE(s.error().message.find("file left unchanged"), std::string::npos);
    EXPECT_EQ(readAll(kLinks), content);
    // Lookups still treat it as holding no links.
    EXPECT_EQ(readBranchLinks(cfg), std::nullopt) << content;
  }
  // A directory in the file's place is refused the same way.
  std::filesystem::remove(kLinks);
  // A directory at the file's path is not a regular file and not a missing file, so the write is
  // refused and the directory stays.
  Mkdir(kLinks);
  EXPECT_FALSE(RecordBranchLink("feat/auth-login", cfg).ok());
  EXPECT_TRUE(std::filesystem::is_directory(kLinks));
}

TEST_F(BranchLinksTest, WriteCreatesPrivateFoldersAndNeedsAWorkingDirectory) {
  // Missing parent folders are created with mode 0700 and the file itself with mode 0644.
  cfg.RoadmapDir = "new/roadmaps";
  ASSERT_TRUE(writeBranchLink("feat/x", "ROADMAP-x.md", cfg).ok());
  EXPECT_EQ(modeOf("new"), 0700);
  EXPECT_EQ(modeOf("new/roadmaps"), 0700);
  EXPECT_EQ(modeOf("new/roadmaps/.vorlane-branch-links.json"), 0644);

  auto saved = validatorGetwd;
  validatorGetwd = []() -> Result<std::string> { return MakeError("getwd: gone"); };
  Status s = writeBranchLink("feat/y", "ROADMAP-y.md", cfg);
  // The hook is restored before any assertion, so a failing ASSERT cannot leave it replaced for
  // later tests.
  validatorGetwd = saved;
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(s.error().message,
            "refusing write to new/roadmaps/.vorlane-branch-links.json: cannot verify "
            "containment: getwd: gone");
  // The refused write left the first link as the only one.
  EXPECT_EQ(readBranchLinks(cfg), (BranchLinks{{"feat/x", "ROADMAP-x.md"}}));
}

TEST_F(BranchLinksTest, ResolutionForAnExistingBranch) {
  const std::string stale =
      "branch_link_stale: the written link for branch \"feat/auth-login\" names roadmap "
      "\"ROADMAP-gone.md\", which is no longer in wip/, blocked/ nor done/ — falling back to name "
      "inference. Re-create the link with 'vorlane branch new', or drop the entry from "
      "docs/roadmaps/.vorlane-branch-links.json";
  const std::string noOrigin =
      "branch_done_scope_unverifiable: cannot verify done/ scope — no resolvable origin ref; "
      "accepting match in done/ with degraded confidence";
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    bool found;
    std::string source, roadmap;
    Names available, warnings;
  };
  // The link is trimmed and found in done, so it governs and no folder names are collected. A
  // stale link adds a warning, then falls back to the one blocked match. Lookup is exact, so
  // "feat/Auth-Login" does not apply, and a blank link is no link and no warning. With two
  // matches, Found is set but Roadmap stays "". "{" cannot be read, and a done-only match without
  // an origin ref is accepted with a warning. Backlog is never searched, and the names seen are
  // listed in wip, blocked, done order.
  const std::vector<Case> cases = {
      {"a link to a roadmap now in done governs without any warning",
       {{kLinks, R"({"links": {"feat/auth-login": " ROADMAP-old.md "}})"},
        {"docs/roadmaps/done/ROADMAP-old.md", ""},
        {"docs/roadmaps/wip/ROADMAP-auth-login.md", ""}},
       true, "written-link", "ROADMAP-old.md", {}, {}},
      {"a stale link falls back to the one blocked match",
       {{kLinks, R"({"links": {"feat/auth-login": "ROADMAP-gone.md"}})"},
        {"docs/roadmaps/blocked/ROADMAP-2026-01-15-auth-login.md", ""},
        {"docs/roadmaps/done/ROADMAP-other.md", ""}},
       true, "inference", "ROADMAP-2026-01-15-auth-login.md",
       {"ROADMAP-2026-01-15-auth-login.md", "ROADMAP-other.md"}, {stale}},
      {"links of other branches, blank links and unreadable files are no links",
       {{kLinks, R"({"links": {"feat/Auth-Login": "ROADMAP-gone.md", "feat/auth-login": " "}})"},
        {"docs/roadmaps/wip/ROADMAP-auth-login-a.md", ""},
        {"docs/roadmaps/wip/ROADMAP-auth-login-b.md", ""}},
       true, "inference", "", {"ROADMAP-auth-login-a.md", "ROADMAP-auth-login-b.md"}, {}},
      {"a match only in done is accepted with a warning when no origin can tell",
       {{kLinks, "{"}, {"docs/roadmaps/done/ROADMAP-auth-login.md", ""}},
       true, "inference", "ROADMAP-auth-login.md", {"ROADMAP-auth-login.md"}, {noOrigin}},
      {"nothing matches: every name seen, wip then blocked then done",
       {{"docs/roadmaps/done/ROADMAP-a.md", ""},
        {"docs/roadmaps/blocked/ROADMAP-b.md", ""},
        {"docs/roadmaps/wip/ROADMAP-c.md", ""},
        {"docs/roadmaps/backlog/ROADMAP-auth-login.md", ""}},
       false, "none", "", {"ROADMAP-c.md", "ROADMAP-b.md", "ROADMAP-a.md"}, {}},
  };
  for (const Case& c : cases) {
    // Removing docs clears both the roadmaps and the links file left by the previous case.
    std::filesystem::remove_all("docs");
    for (const auto& [rel, content] : c.files) Write(rel, content);
    BranchRoadmapResolution r = resolve("feat/auth-login");
    EXPECT_EQ(r.Found, c.found) << c.name;
    EXPECT_EQ(r.Source, c.source) << c.name;
    EXPECT_EQ(r.Roadmap, c.roadmap) << c.name;
    EXPECT_EQ(r.Available, c.available) << c.name;
    EXPECT_EQ(r.Warnings, c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace vorlane::validator
