/*
 * Tests how the git, gh and forge-client runners fill an ExecResult: what they trim from standard
 * output and what errorText reports when a command fails. The Repo fixture moves into a temporary
 * directory with a fresh two-commit git repository and moves back when it is destroyed.
 * ForgeClients puts a shell script named gh first on PATH, so each subcommand gives a chosen
 * output, standard error and exit status.
 */
#include "forge/runners.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/testutil.h"

namespace vorlane::forge {
namespace {

// Runs in a fresh repository with one commit, and puts a fake gh first on PATH.
struct Repo : testutil::TempDir {
  // Saved before the chdir so that the destructor can return the process to it, since the working
  // directory is shared by all later tests.
  std::string old_cwd;
  Repo() {
    char buf[4096];
    old_cwd = ::getcwd(buf, sizeof buf);
    EXPECT_EQ(::chdir(dir.c_str()), 0);
    // Two commits are made so that HEAD~1 exists for the merge-base check. The identity is passed
    // with -c, so the commits do not depend on any git configuration.
    for (auto args :
         std::vector<std::vector<std::string>>{{"init", "-q", "-b", "main"},
                                               {"-c", "user.name=A", "-c", "user.email=a@b",
                                                "commit", "-q", "--allow-empty", "-m", "one"},
                                               {"-c", "user.name=A", "-c", "user.email=a@b",
                                                "commit", "-q", "--allow-empty", "-m", "two"}})
      EXPECT_TRUE(defaultGitExec(args).ok());
  }
  ~Repo() { EXPECT_EQ(::chdir(old_cwd.c_str()), 0); }
};

TEST(Runners, GitErrorTexts) {
  Repo repo;
  ExecResult head = defaultGitExec({"rev-parse", "HEAD"});
  ASSERT_TRUE(head.ok());
  // 40 is the length of a hex SHA-1 object name; out drops the trailing newline that raw keeps.
  EXPECT_EQ(head.out.size(), 40u);  // the newline trimmed
  EXPECT_EQ(head.raw, head.out + "\n");

  // git's silent "no".
  ExecResult no = defaultGitExec({"merge-base", "--is-ancestor", "HEAD", "HEAD~1"});
  ASSERT_FALSE(no.ok());
  // The exit is non-zero with nothing on standard error, so errorText falls back to the command
  // line and its status.
  EXPECT_EQ(no.errorText(), "git merge-base --is-ancestor HEAD HEAD~1 exited with 1");

  // A message on standard error is the text; standard output stays beside it.
  ExecResult loud = defaultGitExec({"rev-parse", "HEAD", "no-such-ref"});
  ASSERT_FALSE(loud.ok());
  // Output written before the failure is kept, trimmed like a successful one.
  EXPECT_EQ(loud.out, head.out + "\nno-such-ref");
  EXPECT_TRUE(loud.errorText().starts_with("fatal: ambiguous argument 'no-such-ref'"))
      << loud.errorText();
  EXPECT_FALSE(loud.errorText().ends_with("\n"));
}

TEST(Runners, ForgeClients) {
  testutil::TempDir t;
  std::ofstream(t / "gh") << "#!/bin/sh\n"
                             "case \"$1\" in\n"
                             "  out) printf 'kept\\n' ;;\n"
                             "  cat) cat ;;\n"
                             "  loud) printf 'partial\\n'; echo ' bad thing ' >&2; exit 3 ;;\n"
                             "  quiet) exit 2 ;;\n"
                             "esac\n";
  ::chmod((t / "gh").c_str(), 0755);
  const char* path = std::getenv("PATH");
  // PATH is restored when env goes out of scope; when PATH is unset, a fixed system path still
  // lets /bin/sh and cat be found.
  testutil::ScopedEnv env("PATH", (t.dir + ":" + (path ? path : "/usr/bin:/bin")).c_str());

  // Unlike defaultGitExec, defaultGhExec leaves the trailing newline in place.
  EXPECT_EQ(defaultGhExec({"out"}).out, "kept\n");  // untouched
  ExecResult failed = defaultGhExec({"quiet"});
  // The gh runner words a silent failure differently from the git runner's "exited with" text.
  EXPECT_EQ(failed.errorText(), "exit status 2");

  // The input reaches the script's standard input, and the echo comes back trimmed at both ends.
  ExecResult echoed = defaultExecForgeAPI("gh", {"cat"}, " {\"a\":1}\n");
  EXPECT_TRUE(echoed.ok());
  EXPECT_EQ(echoed.out, "{\"a\":1}");
  ExecResult loud = defaultExecForgeAPI("gh", {"loud", "x y"}, "");
  EXPECT_EQ(loud.out, "partial");
  EXPECT_EQ(loud.errorText(), "bad thing");
  // Each argument appears in the message separated by spaces.
  EXPECT_EQ(defaultExecForgeAPI("gh", {"quiet", "a"}, "").errorText(), "gh quiet a exited with 2");
  EXPECT_TRUE(defaultExecForgeAPI("no-such-client", {}, "")
                  .errorText()
                  .starts_with("exec: \"no-such-client\""));

  EXPECT_EQ(defaultExecForgeCLI("gh", {"quiet"}).error().message, "exit status 2");
  // "none" matches no case of the script, so it exits 0.
  EXPECT_TRUE(defaultExecForgeCLI("gh", {"none"}).ok());
}

}  // namespace
}  // namespace vorlane::forge
