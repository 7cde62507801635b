// `vorlane doctor`: a clean project, a report that joins the artifact and
// scaffold findings in that order, both gate workflows at once, and the
// remote check only when asked, with a forge client that cannot answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/validate_workflow.h"

namespace vorlane::testing {
namespace {

namespace fsys = std::filesystem;

// The exact output of a doctor run with no findings.
const std::string kClean =
    "vorlane doctor: no mismatches found -- disk matches the manifest for every "
    "catalog-managed artifact and all scaffold templates.\n";

// Runs `vorlane init` so the project has its scaffold and vorlane.yaml, and shows the output if it
// fails.
void Init(const TempProject& p) {
  RunResult r = p.Run({"init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The remedy text for a scaffold finding. VORLANE_VERSION is joined to the string literals around
// it at compile time, so the expected text follows the binary's own version.
std::string Remedy(const std::string& verb, const std::string& dest) {
  return "vorlane update   # " + verb + " " + dest +
         ": content differs from the template vorlane v" VORLANE_VERSION
         " generates; if this project was initialized with a newer binary, update the binary "
         "instead";
}

// Installing the claude agents after init must leave nothing for doctor to report. The extra
// argument is accepted, and `--json` then prints an empty array.
TEST(Doctor, AScaffoldedProjectWithItsAgentsHasNoFindings) {
  TempProject p;
  Init(p);
  RunResult r = p.Run({"agents", "install", "--targets", "claude", "--scope", "project"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = p.Run({"doctor", "extra"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kClean);
  EXPECT_EQ(r.err, "");
  r = p.Run({"doctor", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[]\n");

  // Without vorlane.yaml the scaffold is not looked at; the artifacts still are.
  TempProject bare;
  // A project with no files at all is also clean: without vorlane.yaml only the artifact checks
  // run.
  r = bare.Run({"doctor"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kClean);
}

// Two agent files get extra text and one command prompt is deleted. That gives 3 findings: 2
// hand-modified plus 1 scaffold-missing, summed across the eleven categories of the count line.
TEST(Doctor, ArtifactFindingsComeFirstThenTheScaffoldsAndTheCountLineSumsThem) {
  TempProject p;
  Init(p);
  RunResult r = p.Run(
      {"agents", "install", "--targets", "claude", "--items", "qa,dba", "--scope", "project"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* agent : {".claude/agents/vorlane-qa.md", ".claude/agents/vorlane-dba.md"})
    p.Write(agent, p.Read(agent) + "\nmine\n");
  fsys::remove(p.Path(".claude/commands/vorlane/adr.md"));

  r = p.Run({"doctor"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string count =
      "vorlane doctor: 3 finding(s) -- 0 unregistered-write, 2 hand-modified, 0 unknown-content, "
      "0 scaffold-divergent, 1 scaffold-missing, 0 scaffold-wrong-mode, 0 "
      "required-status-checks-missing, 0 enforce-admins-disabled, 0 hooks-path-neutralized, 0 "
      "not-evaluated, 0 scaffold-workflow-duplicated\n\n";
  ASSERT_TRUE(r.out.starts_with(count)) << r.out;
  // The hand-modified blocks (their remedies are the artifact doctor's),
  // then the prompt, although ".claude/…" sorts before an absolute path.
  const std::string dba = "[hand-modified] " + p.Path(".claude/agents/vorlane-dba.md") + "\n";
  const std::string qa = "[hand-modified] " + p.Path(".claude/agents/vorlane-qa.md") + "\n";
  const std::string prompt = "\n[scaffold-missing] .claude/commands/vorlane/adr.md\n  remedy: " +
                             Remedy("restore", ".claude/commands/vorlane/adr.md") + "\n";
  const size_t at_dba = r.out.find(dba), at_qa = r.out.find(qa);
  ASSERT_NE(at_dba, std::string::npos) << r.out;
  ASSERT_NE(at_qa, std::string::npos) << r.out;
  // The first hand-modified block starts right after the count line and its blank line, and dba
  // comes before qa.
  EXPECT_EQ(at_dba, count.size());
  EXPECT_LT(at_dba, at_qa);
  EXPECT_TRUE(r.out.ends_with(prompt)) << r.out;

  // `vorlane update` repairs the scaffold; the hand edits stay the user's.
  ASSERT_EQ(p.Run({"update"}).status, 0);
  r = p.Run({"doctor"});
  EXPECT_TRUE(
      r.out.starts_with("vorlane doctor: 2 finding(s) -- 0 unregistered-write, 2 "
                        "hand-modified,"))
      << r.out;
}

// Both gate workflows present give one duplicated finding on the validate path, the same for `ci:
// github-actions` and `ci: none`.
TEST(Doctor, BothGateWorkflowsAreReportedOnceUnlessTheGateIsALink) {
  const std::string gate(scaffold::kGateWorkflowPath), validate(scaffold::kDiscoverWorkflowPath);
  const std::string duplicated =
      "vorlane doctor: 1 finding(s) -- 0 unregistered-write, 0 hand-modified, 0 unknown-content, "
      "0 scaffold-divergent, 0 scaffold-missing, 0 scaffold-wrong-mode, 0 "
      "required-status-checks-missing, 0 enforce-admins-disabled, 0 hooks-path-neutralized, 0 "
      "not-evaluated, 1 scaffold-workflow-duplicated\n"
      "\n"
      "[scaffold-workflow-duplicated] .github/workflows/vorlane-validate.yml\n"
      "  remedy: .github/workflows/vorlane-gate.yml (job: governance-install-script) and "
      ".github/workflows/vorlane-validate.yml (job: governance-go-install) both run `vorlane "
      "validate` — .github/workflows/vorlane-gate.yml is canonical (ADR-2026-09-29 D1). Before "
      "removing .github/workflows/vorlane-validate.yml, verify that governance-go-install is NOT "
      "in your repository's required_status_checks: the product cannot check this for you. If it "
      "is not a required check, remove .github/workflows/vorlane-validate.yml manually.\n";
  for (const char* ci : {"github-actions", "none"}) {
    SCOPED_TRACE(ci);
    TempProject p;
    Init(p);
    std::string config = p.Read("vorlane.yaml");
    // 8 is the length of "ci: none", the line init writes and this replaces.
    config.replace(config.find("ci: none"), 8, std::string("ci: ") + ci);
    p.Write("vorlane.yaml", config);
    p.Write(gate, scaffold::gateWorkflowText(false, VORLANE_VERSION));
    p.Write(validate, scaffold::ValidateWorkflowYAML(false));
    RunResult r = p.Run({"doctor"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, duplicated);

    // A gate that is a link does not count; its content is still checked
    // when `ci` asks for it.
    fsys::rename(p.Path(gate), p.root() + "/gate.yml");
    fsys::create_symlink(p.root() + "/gate.yml", p.Path(gate));
    r = p.Run({"doctor", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[]\n");
  }
}

// The fake gh logs its arguments and fails as if it had no login. Plain `doctor` must never start
// it; only `--remote` does.
TEST(Doctor, TheRemoteCheckRunsOnlyWhenAskedAndNeverPassesUnchecked) {
  TempProject p;
  Init(p);
  p.GitInit();
  p.Git({"remote", "add", "origin", "https://github.com/acme/shop.git"});
  // A gh that records each call and fails like a client without a login.
  const std::string bin = p.root() + "/bin";
  fsys::create_directories(bin);
  const std::string calls = p.root() + "/gh-calls";
  std::ofstream(bin + "/gh") << "#!/bin/sh\necho \"$@\" >> '" << calls
                             << "'\necho 'not logged in' >&2\nexit 1\n";
  // owner_all includes execute, so the fake can be started from PATH.
  fsys::permissions(bin + "/gh", fsys::perms::owner_all);
  // The fake folder comes first, so this gh is found before any real one, while the rest of PATH
  // stays usable.
  const std::string path = bin + ":" + std::getenv("PATH");

  RunResult r = p.Run({"doctor"}, {.env = {{"PATH", path}}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kClean);
  EXPECT_FALSE(fsys::exists(calls));

  const std::string count =
      "vorlane doctor: 1 finding(s) -- 0 unregistered-write, 0 hand-modified, 0 unknown-content, "
      "0 scaffold-divergent, 0 scaffold-missing, 0 scaffold-wrong-mode, 0 "
      "required-status-checks-missing, 0 enforce-admins-disabled, 0 hooks-path-neutralized, 1 "
      "not-evaluated, 0 scaffold-workflow-duplicated\n\n";
  // A gh that fails still gives a not-evaluated finding rather than a pass, and the exit status
  // stays 0.
  r = p.Run({"doctor", "--remote"}, {.env = {{"PATH", path}}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, count +
                       "[not-evaluated] branch-protection\n"
                       "  remedy: GitHub CLI has no credential — authenticate first: gh auth "
                       "login (or set GITHUB_TOKEN/GH_TOKEN), then retry with --remote\n");
  EXPECT_TRUE(fsys::exists(calls));

  fsys::remove(calls);
  // With external commands switched off, gh is never started and the remedy is the one for a
  // missing GitHub CLI.
  r = p.Run({"doctor", "--remote"},
            {.env = {{"PATH", path}, {"VORLANE_DISABLE_EXTERNAL_COMMANDS", "1"}}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, count +
                       "[not-evaluated] branch-protection\n"
                       "  remedy: install the GitHub CLI (gh) to evaluate branch protection "
                       "remotely: https://cli.github.com, then retry with --remote\n");
  EXPECT_FALSE(fsys::exists(calls));
}

}  // namespace
}  // namespace vorlane::testing
