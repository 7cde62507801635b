/*
 * Tests Run, LookPath, ExitText and IsTerminal by starting real shell commands and system tools
 * and checking what they report. Each test fills an Options value and runs a child, either through
 * MustRun, which turns a start failure into a test failure, or through Run directly when the error
 * itself is being checked. It then compares exit status, signal, captured streams and elapsed
 * time. TempDir adds a helper for writing shell scripts to the shared temporary directory, and
 * ScopedEnv changes environment variables only for one block, so later tests see the original
 * values.
 */
#include "base/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "base/testutil.h"

namespace vorlane::process {
namespace {

using testutil::ScopedEnv;

// A temporary directory that also holds shell scripts.
struct TempDir : testutil::TempDir {
  // Writes a script that begins with a sh shebang line; the mode defaults to executable, and a
  // test passes 0644 to get a file that exists but cannot be run.
  std::string Script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    std::string p = *this / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), mode);
    return p;
  }
};

// On a start failure it returns an empty Output (exit_code -1, empty streams), so the caller's
// later checks fail visibly instead of reading a missing value.
Output MustRun(const std::vector<std::string>& argv, const Options& opts = {}) {
  Result<Output> r = Run(argv, opts);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? *r : Output{};
}

TEST(ProcessRun, ExitStatusAndSignalsAreOutputNotErrors) {
  Output ok = MustRun({"sh", "-c", "printf out; printf err >&2"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.out, "out");
  EXPECT_EQ(ok.err, "err");
  EXPECT_FALSE(ok.signaled);

  Output three = MustRun({"sh", "-c", "exit 3"});
  EXPECT_EQ(three.exit_code, 3);
  EXPECT_FALSE(three.timed_out);

  // The shell sends itself kill -9, so it ends by a signal; that must appear as signaled with
  // exit_code -1, not as an error.
  Output killed = MustRun({"sh", "-c", "kill -9 $$"});
  EXPECT_TRUE(killed.signaled);
  EXPECT_EQ(killed.exit_code, -1);

  // Arguments pass through untouched, no shell in between.
  Output args = MustRun({"printf", "%s|", "a b", "$HOME", "*", ""});
  // printf writes each argument followed by '|'. The empty last argument gives the final "||", and
  // "$HOME" and "*" come back literally because nothing expands them.
  EXPECT_EQ(args.out, "a b|$HOME|*||");
}

TEST(ProcessRun, CombinedOutputKeepsTheOrderOfWrites) {
  Options combined;
  combined.combine_output = true;
  // The stderr line is written between the two stdout lines; one shared pipe must deliver all
  // three lines in the order they were written.
  Output o = MustRun({"sh", "-c", "echo one; echo two >&2; echo three"}, combined);
  EXPECT_EQ(o.out, "one\ntwo\nthree\n");
  EXPECT_EQ(o.err, "");
}

TEST(ProcessRun, AttachedToTheTerminalReportsHowTheChildEnded) {
  Options attached;
  attached.attach_terminal = true;
  Output three = MustRun({"sh", "-c", "exit 3"}, attached);
  EXPECT_EQ(three.exit_code, 3);
  EXPECT_EQ(ExitText(three), "exit status 3");
  // Nothing is captured: the child writes where we write.
  EXPECT_EQ(MustRun({"sh", "-c", "true"}, attached).out, "");
  // The shell ends itself with SIGTERM, so ExitText must name that signal in lower case.
  Output killed = MustRun({"sh", "-c", "kill -TERM $$"}, attached);
  EXPECT_TRUE(killed.signaled);
  EXPECT_EQ(killed.exit_code, -1);
  EXPECT_EQ(ExitText(killed), "signal: terminated");
  // Even with the terminal attached, a program that cannot be found is a start error of kind
  // kNotFound.
  Result<Output> missing = process::Run({"vorlane-no-such-program"}, attached);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotFound));
}

TEST(ProcessRun, LargeOutputOnBothStreamsDoesNotDeadlock) {
  // Far beyond a pipe's buffer on each stream, interleaved.
  Output o = MustRun({"sh", "-c",
                      "i=0; while [ $i -lt 40 ]; do head -c 50000 /dev/zero | tr '\\0' o; "
                      "head -c 50000 /dev/zero | tr '\\0' e >&2; i=$((i+1)); done"});
  // 40 rounds of 50000 bytes give 2,000,000 bytes on each stream. Reading one pipe to its end
  // before the other would leave the child blocked on the full pipe.
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out.size(), 2000000u);
  EXPECT_EQ(o.err.size(), 2000000u);
  EXPECT_EQ(o.out.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(o.err.find_first_not_of('e'), std::string::npos);
}

TEST(ProcessRun, Stdin) {
  // 3 MiB of 'x' with a newline every 4096 bytes, much more than a pipe holds, so feeding standard
  // input has to overlap with reading the output.
  std::string big(3 << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = '\n';
  Options opts;
  opts.stdin_data = big;
  Output echoed = MustRun({"cat"}, opts);
  EXPECT_EQ(echoed.out.size(), big.size());
  EXPECT_TRUE(echoed.out == big);

  // A child that stops reading early must not hang or kill us (SIGPIPE).
  Output early = MustRun({"head", "-c", "10"}, opts);
  EXPECT_EQ(early.out, big.substr(0, 10));
  // true never reads its input at all; the leftover data must not turn its exit code 0 into a
  // failure.
  Output ignores = MustRun({"true"}, opts);
  EXPECT_EQ(ignores.exit_code, 0);

  // An empty but present stdin_data is a pipe closed at once, so wc counts 0 bytes.
  opts.stdin_data = "";
  EXPECT_EQ(MustRun({"wc", "-c"}, opts).out, "0\n");
  // No stdin data: /dev/null, so a reader sees end of input at once.
  EXPECT_EQ(MustRun({"cat"}).out, "");

  // Held open: the reader gets the data but never the end of input; only
  // the kill limit ends it.
  opts.stdin_data = "partial";
  // cat never sees end of input, so only the 300 ms limit ends it. The output written before the
  // kill is still captured.
  opts.hold_stdin_open = true;
  opts.timeout_ms = 300;
  Output held = MustRun({"cat"}, opts);
  EXPECT_TRUE(held.timed_out);
  EXPECT_EQ(held.out, "partial");
}

TEST(ProcessRun, EnvironmentAndDirectory) {
  // GIT_DIR and GIT_AUTHOR_NAME start with "GIT_" and must be dropped; GITX_KEEP does not start
  // with it and stays.
  ScopedEnv a("GIT_DIR", "/somewhere");
  ScopedEnv b("GIT_AUTHOR_NAME", "someone");
  ScopedEnv c("GITX_KEEP", "kept");
  ScopedEnv d("VL_REPLACED", "old");
  Options opts;
  opts.remove_env_prefixes = {"GIT_"};
  // GIT_CONFIG_NOSYSTEM matches the removed prefix but is set after the removal, so it survives.
  // The value "a=b" checks that a value containing '=' is passed whole.
  opts.set_env = {{"VL_REPLACED", "new"}, {"VL_ADDED", "a=b"}, {"GIT_CONFIG_NOSYSTEM", "1"}};
  Output o = MustRun({"env"}, opts);
  EXPECT_EQ(o.out.find("GIT_DIR="), std::string::npos);
  EXPECT_EQ(o.out.find("GIT_AUTHOR_NAME="), std::string::npos);
  EXPECT_NE(o.out.find("\nGITX_KEEP=kept\n"), std::string::npos);
  EXPECT_NE(o.out.find("\nGIT_CONFIG_NOSYSTEM=1\n"), std::string::npos);  // set after removal
  EXPECT_NE(o.out.find("\nVL_REPLACED=new\n"), std::string::npos);
  EXPECT_EQ(o.out.find("VL_REPLACED=old"), std::string::npos);
  EXPECT_NE(o.out.find("\nVL_ADDED=a=b\n"), std::string::npos);
  // A whole environment given replaces ours, in its order, untouched.
  Options whole;
  whole.env = std::vector<std::string>{"ONLY=1", "B=x=y"};
  whole.set_env = {{"IGNORED", "1"}};
  // env prints exactly the given entries in their order; IGNORED from set_env is absent because a
  // whole environment replaces the lists.
  EXPECT_EQ(MustRun({"env"}, whole).out, "ONLY=1\nB=x=y\n");

  TempDir t;
  Options in_dir;
  in_dir.dir = t.dir;
  // pwd -P prints the path with links resolved, as TempDir's dir is, so the two strings match
  // exactly.
  EXPECT_EQ(MustRun({"pwd", "-P"}, in_dir).out, t.dir + "\n");
  in_dir.dir = t / "missing";
  Result<Output> r = process::Run({"pwd"}, in_dir);
  ASSERT_FALSE(r.ok());
  // A working directory that does not exist stops the start with an error. The message names
  // chdir, the path, and the lower-case system text.
  EXPECT_EQ(r.error().message, "chdir " + t / "missing" + ": no such file or directory");
}

TEST(ProcessRun, TimeoutKillsTheWholeGroup) {
  TempDir t;
  Options opts;
  opts.timeout_ms = 300;
  auto start = std::chrono::steady_clock::now();
  // The grandchild keeps stdout open; it must die with the group.
  Output o = MustRun(
      {"sh", "-c", "sleep 30 & echo $! > " + t / "pid" + "; printf early; wait"}, opts);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(o.timed_out);
  EXPECT_TRUE(o.signaled);
  EXPECT_EQ(o.out, "early");
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  // At least 250 ms shows the child was not killed early; under 10 s shows that neither the sleep
  // nor its open pipe kept Run waiting.
  EXPECT_GE(elapsed, std::chrono::milliseconds(250));
  std::string grandchild;
  std::ifstream(t / "pid") >> grandchild;
  ASSERT_FALSE(grandchild.empty());
  // Gone, or a zombie waiting for its new parent to reap it.
  for (int i = 0; i < 100; ++i) {
    std::string state;
    std::ifstream stat("/proc/" + grandchild + "/stat");
    std::string pid, comm;
    // Reads pid, command name and state, the first three fields of /proc/<pid>/stat; a failed read
    // means the process is gone. The loop polls up to 100 times, 10 ms apart, about one second in
    // all.
    stat >> pid >> comm >> state;
    if (!stat || state == "Z") break;
    ASSERT_LT(i, 99) << "grandchild " << grandchild << " still running";
    ::usleep(10000);
  }

  // A child that closes its output but keeps running is still limited.
  start = std::chrono::steady_clock::now();
  // Closing both output streams gives end of output at once; the time limit must still end a child
  // that goes on running after that.
  Output quiet = MustRun({"sh", "-c", "exec >&- 2>&-; sleep 30"}, opts);
  EXPECT_TRUE(quiet.timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  // Finishing in time is not a timeout.
  Output fast = MustRun({"true"}, opts);
  EXPECT_FALSE(fast.timed_out);
  EXPECT_EQ(fast.exit_code, 0);
}

TEST(ProcessRun, StartFailures) {
  Result<Output> missing = process::Run({"vl-no-such-program-x"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "exec: \"vl-no-such-program-x\": executable file not found in $PATH");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotFound));

  TempDir t;
  t.Script("plain", "exit 0", 0644);
  Result<Output> not_exec = process::Run({t / "plain"});
  ASSERT_FALSE(not_exec.ok());
  EXPECT_TRUE(not_exec.error().Is(ErrorKind::kNotFound));
  // As root the message is not compared; only the error kind is checked.
  if (::geteuid() != 0) {
    EXPECT_EQ(not_exec.error().message, "exec: \"" + t / "plain" + "\": permission denied");
  }
  Result<Output> gone = process::Run({t / "gone"});
  // For a missing explicit path, the stat failure is included inside the exec message.
  EXPECT_EQ(gone.error().message,
            "exec: \"" + t / "gone" + "\": stat " + t / "gone" + ": no such file or directory");
  EXPECT_EQ(process::Run({t.dir}).error().message, "exec: \"" + t.dir + "\": is a directory");
}

TEST(ProcessLookPath, NeverSearchesTheCurrentDirectory) {
  TempDir t;
  // A script of the same name in the current directory, which a PATH search must never reach;
  // bin/vl-probe is the copy reachable through an absolute entry.
  t.Script("vl-probe", "echo planted");
  ASSERT_EQ(::mkdir((t / "bin").c_str(), 0755), 0);
  t.Script("bin/vl-probe", "echo real");
  t.Script("bin/vl-plain", "echo plain", 0644);
  ASSERT_EQ(::mkdir((t / "bin/vl-dir").c_str(), 0755), 0);

  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // Working in the temporary directory makes "." and "bin" point at the scripts. The results are
  // only stored here and checked after the old directory is restored.
  ASSERT_EQ(::chdir(t.dir.c_str()), 0);
  // Every result starts as a "not run" error, so a result that is never assigned cannot pass as
  // found.
  const Error unset = MakeError("not run");
  Result<std::string> empty_entries = unset, dot_entries = unset, relative = unset,
                      found = unset, plain = unset, dir = unset, slash = unset;
  {
    // ":.::bin:" holds only empty, "." and relative entries; all are skipped, so nothing is found.
    ScopedEnv path("PATH", ":.::bin:");
    empty_entries = LookPath("vl-probe");
  }
  {
    ScopedEnv path("PATH", ".");
    dot_entries = LookPath("vl-probe");
    // The name contains '/', so it is checked where it stands and returned unchanged, still
    // relative.
    slash = LookPath("./vl-probe");  // an explicit path is taken as written
  }
  {
    ScopedEnv path("PATH", ("bin:" + t.dir + ":/usr/bin").c_str());
    // "bin" is skipped, so the absolute t.dir entry matches first and gives t/vl-probe rather than
    // bin/vl-probe.
    relative = LookPath("vl-probe");  // "bin" is relative: skipped
  }
  {
    ScopedEnv path("PATH", (t / "bin" + ":" + t.dir).c_str());
    found = LookPath("vl-probe");
    plain = LookPath("vl-plain");
    dir = LookPath("vl-dir");
  }
  ASSERT_EQ(::chdir(old), 0);

  ASSERT_FALSE(empty_entries.ok());
  EXPECT_EQ(empty_entries.error().message,
            "exec: \"vl-probe\": executable file not found in $PATH");
  EXPECT_FALSE(dot_entries.ok());
  EXPECT_EQ(relative.value_or("?"), t / "vl-probe");
  EXPECT_EQ(found.value_or("?"), t / "bin/vl-probe");
  EXPECT_EQ(slash.value_or("?"), "./vl-probe");
  EXPECT_FALSE(plain.ok());  // not executable
  EXPECT_FALSE(dir.ok());    // a directory is no program
  // An empty name never names a program.
  EXPECT_FALSE(LookPath("").ok());
}

// A pipe end and the invalid descriptor -1 both give false.
TEST(ProcessIsTerminal, PipesAndFilesAreNot) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(IsTerminal(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(IsTerminal(-1));
}

}  // namespace
}  // namespace vorlane::process
