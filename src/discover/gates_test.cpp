/*
 * Tests the discovery gates, the external command runner, the validate workflow text and the
 * bootstrap log. Each test works in a fresh TempDir. ScopedEnv and ScopedTZ pin PATH, the disable
 * switch and the time zone so that installers and timestamps give the same result on every run.
 */
#include "discover/gates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <sstream>

#include "base/testutil.h"
#include "discover/bootstrap_log.h"
#include "discover/external.h"
#include "forge/adapter.h"
#include "scaffold/scripts.h"
#include "scaffold/validate_workflow.h"

namespace vorlane::discover {
namespace {

using testutil::ScopedEnv;
using testutil::TempDir;

// lstat reports a link's own mode, not its target's. The mask keeps the permission and special
// bits. EXPECT is used here because gtest's ASSERT macros need a void function.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// The first run creates the script with mode 0755; the second replaces its custom content but
// keeps the 0700 set in between.
TEST(ValidateScript, ReplacedOnEveryRunKeepingAnExistingMode) {
  TempDir t;
  ASSERT_TRUE(writeValidateScript(t.dir).ok());
  EXPECT_EQ(t.Read("scripts/vorlane-validate.sh"),
            "#!/usr/bin/env bash\nset -euo pipefail\nvorlane validate\n");
  // The length is 55 bytes: 20 for the shebang line, 18 for the set line and 17 for the last line.
  EXPECT_EQ(scaffold::discoverValidateScriptTemplate().size(), 55u);
  EXPECT_EQ(ModeOf(t / "scripts/vorlane-validate.sh"), 0755u);

  t.Write("scripts/vorlane-validate.sh", "custom\n");
  ::chmod((t / "scripts/vorlane-validate.sh").c_str(), 0700);
  ASSERT_TRUE(writeValidateScript(t.dir).ok());
  EXPECT_EQ(t.Read("scripts/vorlane-validate.sh"), scaffold::discoverValidateScriptTemplate());
  EXPECT_EQ(ModeOf(t / "scripts/vorlane-validate.sh"), 0700u);
}

TEST(InstallHook, HuskyAppendsTheHookLineOnEveryRun) {
  TempDir t;
  std::ostringstream out;
  // Calling twice shows that the husky route appends again with no check for an existing line.
  // This route prints nothing.
  ASSERT_TRUE(installHook("husky", t.dir, t.dir, out).ok());
  ASSERT_TRUE(installHook("husky", t.dir, t.dir, out).ok());
  EXPECT_EQ(t.Read(".husky/pre-commit"),
            "\nscripts/vorlane-validate.sh\n\nscripts/vorlane-validate.sh\n");
  EXPECT_EQ(ModeOf(t / ".husky/pre-commit"), 0755u);
  EXPECT_EQ(out.str(), "");
}

TEST(InstallHook, LefthookEntryPlacement) {
  const std::string kWarning =
      "  ⚠ lefthook.yml: pre-commit block has no 'commands:' section — vorlane-validate not "
      "added\n";
  // Each case gives the file to seed, its text before, its expected text after, and the expected
  // output.
  struct Case {
    const char* file;
    const char* before;
    const char* after;  // nullptr: unchanged
    std::string printed;
  } cases[] = {
      // No pre-commit key: the block goes at the end.
      {"lefthook.yml", "pre-push:\n  commands:\n    lint:\n      run: make lint",
       "pre-push:\n  commands:\n    lint:\n      run: make lint\n"
       "pre-commit:\n  commands:\n    vorlane-validate:\n      run: scripts/vorlane-validate.sh\n",
       ""},
      // A pre-commit block: the entry goes under its commands, once.
      {"lefthook.yml",
       "# hooks\npre-commit:\n  parallel: true\n  commands:\n    lint:\n      run: make lint\n"
       "other:\n  commands:\n",
       "# hooks\npre-commit:\n  parallel: true\n  commands:\n    vorlane-validate:\n"
       "      run: scripts/vorlane-validate.sh\n    lint:\n      run: make lint\n"
       "other:\n  commands:\n",
       ""},
      // Only .lefthook.yml: that file is the one extended.
      {".lefthook.yml", "pre-push:\n", "pre-push:\n\npre-commit:\n  commands:\n"
       "    vorlane-validate:\n      run: scripts/vorlane-validate.sh\n", ""},
      // A mention of vorlane anywhere, even a comment: untouched.
      {"lefthook.yml", "# vorlane later\npre-push:\n", nullptr, ""},
      // A pre-commit block without commands: the warning, nothing written.
      {"lefthook.yml", "pre-commit:\n  scripts:\n    x:\n      runner: sh\n", nullptr, kWarning},
  };
  // Every case gets a fresh directory. The file is set to 0600 so the mode check covers both the
  // append and the replace paths.
  for (const Case& c : cases) {
    TempDir t;
    t.Write(c.file, c.before);
    ::chmod((t / c.file).c_str(), 0600);
    std::ostringstream out;
    ASSERT_TRUE(installHook("lefthook", t.dir, t.dir, out).ok()) << c.before;
    EXPECT_EQ(t.Read(c.file), c.after ? c.after : c.before) << c.before;
    EXPECT_EQ(out.str(), c.printed) << c.before;
    EXPECT_EQ(ModeOf(t / c.file), 0600u) << c.before;
    // Only the .lefthook.yml case leaves lefthook.yml absent, so the fallback file never leads to
    // a new lefthook.yml.
    EXPECT_EQ(std::string(c.file) == ".lefthook.yml", !std::filesystem::exists(t / "lefthook.yml"));
  }
}

TEST(InstallHook, LefthookWithoutAConfigFileIsAnError) {
  TempDir t;
  std::ostringstream out;
  Status s = installHook("lefthook", t.dir, t.dir, out);
  ASSERT_FALSE(s.ok());
  // rfind with position 0 is a prefix test: the message must start with the context and the
  // fallback path.
  EXPECT_EQ(s.error().message.rfind("reading lefthook config: open " + (t / ".lefthook.yml"), 0), 0u)
      << s.error().message;
}

TEST(InstallHook, NoManagerWithoutNodeSetsUpLefthook) {
  TempDir t;
  // PATH points at a directory that does not exist, so neither node nor lefthook is found and the
  // "pre-commit" manager falls through to lefthook.
  ScopedEnv path("PATH", (t / "empty-bin").c_str());
  std::ostringstream out;
  ASSERT_TRUE(installHook("pre-commit", t.dir, t.dir, out).ok());
  EXPECT_EQ(t.Read("lefthook.yml"),
            "pre-commit:\n  commands:\n    vorlane-validate:\n      run: scripts/vorlane-validate.sh\n");
  // The block without its leading line feed is 12 + 12 + 22 + 39 bytes, which makes 85.
  EXPECT_EQ(t.Read("lefthook.yml").size(), 85u);
  EXPECT_EQ(out.str(),
            "✓ lefthook.yml created\n"
            "⚠ lefthook not found in PATH — run 'lefthook install' after installing it\n");

  std::ostringstream again;
  // The second call finds "vorlane" in the file it just wrote.
  ASSERT_TRUE(installLefthook(t.dir, t.dir, again).ok());
  // Already wired: nothing written and no install run.
  EXPECT_EQ(again.str(), "✓ lefthook.yml already contains vorlane entry\n");
}

TEST(ExternalCommands, SwitchOnlyByExactlyOne) {
  TempDir t;
  const std::string bin = t / "bin";
  // The script appends to a log beside itself through $0, so the log's presence proves it ran. It
  // writes to both streams and exits with status 3.
  t.Write("bin/tool", "#!/bin/sh\necho ran >> \"$0.log\"\necho out; echo err >&2; exit 3\n");
  ::chmod((t / "bin/tool").c_str(), 0755);
  ScopedEnv path("PATH", bin.c_str());
  {
    // With the switch at "1" the tool is not found, the run succeeds with empty output, and the
    // missing log shows nothing started.
    ScopedEnv off("VORLANE_DISABLE_EXTERNAL_COMMANDS", "1");
    EXPECT_FALSE(forge::defaultAvailFn("tool"));
    ExternalRun run = runExternalCommand(t.dir, "tool", {});
    EXPECT_TRUE(run.status.ok());
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(std::filesystem::exists(t / "bin/tool.log"));
  }
  // Any value other than exactly "1", the empty string included, leaves external commands enabled.
  for (const char* value : {"true", "0", ""}) {
    ScopedEnv on("VORLANE_DISABLE_EXTERNAL_COMMANDS", value);
    EXPECT_TRUE(forge::defaultAvailFn("tool")) << value;
    ExternalRun run = runExternalCommand(t.dir, "tool", {});
    ASSERT_FALSE(run.status.ok());
    EXPECT_EQ(run.status.error().message, "exit status 3");
    // Standard output and standard error arrive merged in the order written.
    EXPECT_EQ(run.output, "out\nerr\n");
  }
  // A program that cannot be found fails with no output.
  ExternalRun missing = runExternalCommand(t.dir, "no-such-tool", {});
  ASSERT_FALSE(missing.status.ok());
  EXPECT_EQ(missing.output, "");
}

TEST(ExternalCommands, KilledAtTheLimitWithWhatItPrinted) {
  TempDir t;
  t.Write("bin/hang", "#!/bin/sh\necho started\nexec sleep 30\n");
  ::chmod((t / "bin/hang").c_str(), 0755);
  // /usr/bin and /bin stay on PATH so the script can find sleep. exec makes sleep take over the
  // shell's process.
  ScopedEnv path("PATH", ((t / "bin") + ":/usr/bin:/bin").c_str());
  const auto start = std::chrono::steady_clock::now();
  ExternalRun run = runExternalCommand(t.dir, "hang", {}, std::chrono::milliseconds(300));
  // The ten-second bound is far under the thirty-second sleep, so passing it shows the kill came
  // at the 300 ms limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_FALSE(run.status.ok());
  // 300 ms is not a whole number of seconds, so the message uses milliseconds.
  EXPECT_EQ(run.status.error().message, "hang timed out after 300ms");
  EXPECT_EQ(run.output, "started\n");
}

TEST(CIWorkflow, WrittenOnceAndNeverBesideARegularGate) {
  TempDir t;
  std::ostringstream out;
  ASSERT_TRUE(writeCIWorkflow(t.dir, out).ok());
  EXPECT_EQ(t.Read(".github/workflows/vorlane-validate.yml"), scaffold::ValidateWorkflowYAML(false));
  EXPECT_EQ(ModeOf(t / ".github/workflows/vorlane-validate.yml"), 0644u);

  // Whatever is there already stays, silently.
  t.Write(".github/workflows/vorlane-validate.yml", "mine\n");
  ASSERT_TRUE(writeCIWorkflow(t.dir, out).ok());
  EXPECT_EQ(t.Read(".github/workflows/vorlane-validate.yml"), "mine\n");
  EXPECT_EQ(out.str(), "");

  // vorlane's own tree gets the producer form.
  TempDir producer;
  // A CMakeLists.txt declaring project(vorlane ...) is enough for this tree to get the producer
  // form.
  producer.Write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(vorlane VERSION 1.0)\n");
  ASSERT_TRUE(writeCIWorkflow(producer.dir, out).ok());
  EXPECT_EQ(producer.Read(".github/workflows/vorlane-validate.yml"),
            scaffold::ValidateWorkflowYAML(true));

  // A regular gate workflow already runs the gate; a link to one does not count.
  TempDir gate;
  gate.Write(".github/workflows/vorlane-gate.yml", "gate\n");
  std::ostringstream notice;
  ASSERT_TRUE(writeCIWorkflow(gate.dir, notice).ok());
  EXPECT_FALSE(std::filesystem::exists(gate / ".github/workflows/vorlane-validate.yml"));
  EXPECT_EQ(notice.str(),
            "  ℹ .github/workflows/vorlane-gate.yml já existe — "
            ".github/workflows/vorlane-validate.yml não será escrito (ADR-2026-09-29 D2)\n");
  std::filesystem::rename(gate / ".github/workflows/vorlane-gate.yml", gate / "real-gate.yml");
  // Once the gate file is only a link, the gate no longer counts and the validate workflow is
  // written.
  std::filesystem::create_symlink(gate / "real-gate.yml", gate / ".github/workflows/vorlane-gate.yml");
  ASSERT_TRUE(writeCIWorkflow(gate.dir, out).ok());
  EXPECT_TRUE(std::filesystem::exists(gate / ".github/workflows/vorlane-validate.yml"));
}

TEST(ValidateWorkflow, ConsumerPinsThisVersionAndBothKeepTheJobId) {
  const std::string consumer = scaffold::ValidateWorkflowYAML(false);
  const std::string producer = scaffold::ValidateWorkflowYAML(true);
  // The version macro is pasted into the literal, so the consumer form must contain "--branch
  // v<version> ".
  EXPECT_NE(consumer.find("--branch v" VORLANE_VERSION " "), std::string::npos);
  for (const std::string* w : {&consumer, &producer}) {
    EXPECT_EQ(w->rfind("name: vorlane validate\n", 0), 0u);
    EXPECT_NE(w->find("  push:\n    branches: [main]\n  pull_request:\n"), std::string::npos);
    EXPECT_NE(w->find("\n  governance-go-install:\n    runs-on: ubuntu-latest\n    steps:\n"),
              std::string::npos);
    const std::string last = "\n      - run: vorlane validate\n";
    EXPECT_EQ(w->substr(w->size() - last.size()), last);
  }
  // The producer form pins no version at all.
  EXPECT_EQ(producer.find("v" VORLANE_VERSION), std::string::npos);
}

TEST(BootstrapLog, OneLinePerDoneMarkdownFile) {
  // With UTC pinned, the modification times print as UTC minutes.
  testutil::ScopedTZ tz("UTC");
  TempDir t;
  t.Write("road/done/b.md", "");
  t.Write("road/done/a.md", "");
  t.Write("road/done/notes.txt", "");
  // C.MD, notes.txt and the sub.md directory produce no lines: the suffix test is case-sensitive
  // and directories are skipped.
  t.Write("road/done/C.MD", "");
  std::filesystem::create_directories(t / "road/done/sub.md");
  // The name plus ".md" under "ops/" is 64 code points, more than 50, so it gets no padding, only
  // the two blanks.
  const std::string long_name(57, 'x');
  t.Write("road/ops/done/" + long_name + ".md", "");
  // é is two bytes but one code point, so "ops/é.md" counts as 8 and is padded with 42 blanks to
  // reach 50.
  t.Write("road/ops/done/é.md", "");
  auto touch = [&](const std::string& rel, time_t when) {
    struct utimbuf times {when, when};
    ASSERT_EQ(::utime((t / rel).c_str(), &times), 0);
  };
  touch("road/done/a.md", 1700000000);  // 2023-11-14 22:13 UTC
  touch("road/done/b.md", 1700000060);
  touch("road/ops/done/" + long_name + ".md", 1700000000);
  touch("road/ops/done/é.md", 1700000000);

  ScanResult flat;
  flat.RoadmapDir = "road";
  flat.RoadmapNamespacing = "flat";
  EXPECT_EQ(GenerateBootstrapLog(t.dir, flat),
            "2023-11-14 22:13  a.md                                                "
            "backlog → done\n"
            "2023-11-14 22:14  b.md                                                "
            "backlog → done\n");

  ScanResult agents = flat;
  agents.RoadmapNamespacing = "by_agent";
  // "missing" has no done folder, so it adds no lines.
  agents.Agents = {"ops", "missing"};
  EXPECT_EQ(GenerateBootstrapLog(t.dir, agents),
            "2023-11-14 22:13  ops/" + long_name + ".md  backlog → done\n"
            "2023-11-14 22:13  ops/é.md" + std::string(42, ' ') + "  backlog → done\n");
}

TEST(BootstrapLog, ReadLogEntriesTrimsAndSkipsEmptyLines) {
  TempDir t;
  // Surrounding spaces and the trailing carriage return are trimmed, and the empty line is
  // skipped.
  t.Write("log", "  one  \n\ntwo\r\n");
  EXPECT_EQ(readLogEntries(t / "log"), (std::set<std::string>{"one", "two"}));
  EXPECT_TRUE(readLogEntries(t / "missing").empty());
}

}  // namespace
}  // namespace vorlane::discover
