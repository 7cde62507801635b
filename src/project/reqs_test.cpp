/*
 * Tests REQ file discovery in flat and by_agent layouts and in folders that cannot be listed. It
 * also tests the containment check that refuses a req_dir outside the project, including failures
 * to learn the working directory. Each test runs inside a project directory from ProjectDirTest,
 * and relative paths resolve against it.
 */
#include "project/reqs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/runenv.h"
#include "project/testdir.h"
#include "project/workdir.h"

namespace vorlane::project {
namespace {

using Strings = std::vector<std::string>;

class ReqFilesTest : public ProjectDirTest {};

TEST_F(ReqFilesTest, FlatLayout) {
  for (const char* f : {"docs/req/REQ-1.md", "docs/req/wip/REQ-2.md", "docs/req/abandoned/REQ-3.md",
                        "docs/req/REQ-4.MD", "docs/req/REQ-5.markdown", "docs/req/alice/REQ-6.md",
                        "docs/req/done/deeper/REQ-7.md"})
    Write(f);
  config::ProjectConfig cfg = project("flat");
  auto files = ResolveREQFiles(cfg);
  ASSERT_TRUE(files.ok());
  // The .MD and .markdown files are left out, and so are alice and done/deeper, because a flat
  // layout reads only state folders and only one level; "REQ-1" sorts before "abandoned" because
  // capitals precede lower case.
  EXPECT_EQ(*files, (Strings{"docs/req/REQ-1.md", "docs/req/abandoned/REQ-3.md", "docs/req/wip/REQ-2.md"}));

  cfg.REQDir = "./docs/req/";  // paths come out cleaned
  EXPECT_EQ(ResolveREQFiles(cfg)->front(), "docs/req/REQ-1.md");
  cfg.REQDir = "";
  EXPECT_EQ(*ResolveREQFiles(cfg), Strings{});
  // A missing req_dir inside the project is no error; it simply holds no files.
  cfg.REQDir = "missing/inside";
  ASSERT_TRUE(ResolveREQFiles(cfg).ok());
  EXPECT_EQ(*ResolveREQFiles(cfg), Strings{});
}

TEST_F(ReqFilesTest, ByAgentLayoutListsEachFileOnce) {
  for (const char* f : {"docs/req/REQ-0.md", "docs/req/wip/REQ-1.md", "docs/req/alice/REQ-2.md",
                        "docs/req/alice/done/REQ-3.md", "docs/req/carol/backlog/REQ-4.md",
                        "docs/req/.hidden/REQ-5.md", "docs/req/node_modules/REQ-6.md",
                        "docs/req/wip/wip/REQ-7.md"})
    Write(f);
  auto files = ResolveREQFiles(project("by_agent", {"alice", "bob"}));
  ASSERT_TRUE(files.ok());
  // The expected list shows .hidden, undeclared carol and even wip walked as namespaces, which
  // gives wip/wip, while node_modules is left out.
  EXPECT_EQ(*files, (Strings{"docs/req/.hidden/REQ-5.md", "docs/req/REQ-0.md", "docs/req/alice/REQ-2.md",
                             "docs/req/alice/done/REQ-3.md", "docs/req/carol/backlog/REQ-4.md",
                             "docs/req/wip/REQ-1.md", "docs/req/wip/wip/REQ-7.md"}));
}

// A folder that can be entered but not listed hides only its own entries:
// the state folders below it are still read.
TEST_F(ReqFilesTest, UnlistableFoldersStillLeadToTheirStateFolders) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  for (const char* f : {"docs/req/REQ-0.md", "docs/req/wip/REQ-1.md", "docs/req/alice/REQ-2.md",
                        "docs/req/alice/done/REQ-3.md", "docs/req/bob/wip/REQ-4.md"})
    Write(f);
  // The destructor gives the folders back their permissions even when an ASSERT returns early, so
  // the tree can still be removed.
  struct Restore {
    std::vector<std::string> dirs;
    ~Restore() {
      for (const std::string& d : dirs) chmod(d.c_str(), 0755);
    }
  } restore;
  // Mode 0311 lets the owner enter the folder but not list it, so alice/REQ-2.md is hidden while
  // alice/done is still read by name.
  ASSERT_EQ(chmod("docs/req/alice", 0311), 0);
  restore.dirs.push_back("docs/req/alice");
  auto files = ResolveREQFiles(project("by_agent", {"alice"}));
  ASSERT_TRUE(files.ok());
  // bob is found because req_dir itself can still be listed.
  EXPECT_EQ(*files, (Strings{"docs/req/REQ-0.md", "docs/req/alice/done/REQ-3.md",
                             "docs/req/bob/wip/REQ-4.md", "docs/req/wip/REQ-1.md"}));

  // With req_dir itself unlistable, the declared namespace and the state
  // folders are tried by name; the undeclared bob is not known.
  ASSERT_EQ(chmod("docs/req", 0311), 0);
  restore.dirs.insert(restore.dirs.begin(), "docs/req");
  files = ResolveREQFiles(project("by_agent", {"alice"}));
  ASSERT_TRUE(files.ok());
  // REQ-0.md and bob are lost with the listing of req_dir, while alice, being declared, and wip
  // are tried by name.
  EXPECT_EQ(*files, (Strings{"docs/req/alice/done/REQ-3.md", "docs/req/wip/REQ-1.md"}));
}

TEST_F(ReqFilesTest, ContainmentRefusesPathsLeavingTheProject) {
  Mkdir(outside() + "/other");
  Write(outside() + "/other/REQ-x.md");
  Symlink(outside() + "/other", "docs-link");
  Mkdir("..x");
  // HOME points outside the project, so "~/other" and "~" expand to places outside it.
  setenv("HOME", outside().c_str(), 1);
  struct {
    const char* req_dir;
    bool contained;
  } cases[] = {
      {"docs/req", true},
      {".", true},
      {"docs/../docs/req", true},
      {"not/yet/there", true},
      {"../other", false},
      {"docs-link", false},          // a link to a folder outside
      {"docs-link/sub/new", false},  // missing below a link that leaves
      {"~/other", false},
      {"~", false},
      {"/", false},
      {"..x", false},  // any first component starting ".." counts as outside
  };
  for (const auto& c : cases) {
    config::ProjectConfig cfg = project("flat");
    cfg.REQDir = c.req_dir;
    auto files = ResolveREQFiles(cfg);
    EXPECT_EQ(files.ok(), c.contained) << c.req_dir;
    if (!c.contained) {
      // A refused case carries the raw req_dir, quoted, in the error message.
      EXPECT_EQ(files.error().message, std::string("req_dir \"") + c.req_dir +
                                           "\" resolves outside project root — path traversal refused");
    }
  }
  // The project itself, named absolutely, is inside.
  EXPECT_TRUE(checkREQDirContained(projectPath() + "/docs").ok());
  EXPECT_FALSE(checkREQDirContained(outside()).ok());
}

TEST_F(ReqFilesTest, ContainmentNeedsTheWorkingDirectory) {
  struct Restore {
    // The real getwd is saved and put back when the test ends.
    std::function<Result<std::string>()> saved = runenv::getwd;
    ~Restore() { runenv::getwd = saved; }
  } restore;
  // When getwd fails, its error appears at the end of the message and is also kept as the cause.
  runenv::getwd = [] { return Result<std::string>(MakeError("getwd: boom")); };
  Status s = checkREQDirContained("docs/req");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "não foi possível resolver o diretório de trabalho — contenção de req_dir não pode ser "
            "verificada: getwd: boom");
  ASSERT_NE(s.error().cause, nullptr);
  EXPECT_EQ(s.error().cause->message, "getwd: boom");

  // getwd names a folder that does not exist, so physical resolution fails and the error keeps its
  // kNotExist kind.
  std::string gone = outside() + "/gone";
  runenv::getwd = [gone] { return Result<std::string>(gone); };
  s = checkREQDirContained("docs/req");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("não foi possível resolver o diretório de trabalho fisicamente (", 0),
            0u);
  EXPECT_NE(s.error().message.find(" falhou) — contenção de req_dir não pode ser verificada: "),
            std::string::npos);
  EXPECT_TRUE(s.error().Is(ErrorKind::kNotExist));

  // The lookup decides what "inside" means.
  runenv::getwd = [this] { return Result<std::string>(outside()); };
  EXPECT_TRUE(checkREQDirContained("project/docs").ok());
  // isOutsideDir gives the same verdict as checkREQDirContained when measured from the same
  // working directory.
  EXPECT_FALSE(isOutsideDir(absoluteCWD(), "project/docs"));
}

TEST_F(ReqFilesTest, ResolvePhysicalAndOutsideCWD) {
  Mkdir("real/a");
  Symlink("real", "link");
  // Links are resolved and a missing tail such as x/y is appended unchanged, while a relative
  // input stays relative.
  EXPECT_EQ(resolvePhysical(projectPath() + "/link/a"), projectPath() + "/real/a");
  EXPECT_EQ(resolvePhysical(projectPath() + "/link/x/y"), projectPath() + "/real/x/y");
  EXPECT_EQ(resolvePhysical("link/a"), "real/a");

  setenv("HOME", outside().c_str(), 1);
  EXPECT_FALSE(isOutsideDir(absoluteCWD(), "docs/adr"));
  EXPECT_FALSE(isOutsideDir(absoluteCWD(), projectPath() + "/x"));
  // Since the project lies at outside()/project, "~/project/x" expands back into it.
  EXPECT_FALSE(isOutsideDir(absoluteCWD(), "~/project/x"));
  EXPECT_TRUE(isOutsideDir(absoluteCWD(), "../x"));
  EXPECT_TRUE(isOutsideDir(absoluteCWD(), "~/elsewhere"));
  EXPECT_TRUE(isOutsideDir(absoluteCWD(), "/etc"));
}

}  // namespace
}  // namespace vorlane::project
