// The CI gate: its two forms, the producer test, and when a file is written.
#include "scaffold/ci_workflows.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/text.h"
#include "scaffold/test_root.h"

namespace vorlane::scaffold {
namespace {

// Both GitHub forms share the header and the final gate step. Only the consumer adds the env block
// with the pinned version before its steps.
TEST(GateWorkflow, ConsumerInstallsAPinnedReleaseProducerBuildsFromSource) {
  const std::string consumer = gateWorkflowText(false, "9.4.2");
  const std::string producer = gateWorkflowText(true, "9.4.2");
  const std::string gitlab = gitlabCIText("9.4.2");
  const std::string kHead =
      "name: vorlane-gate\n\non:\n  pull_request:\n    branches: [main]\n\njobs:\n"
      "  governance-install-script:\n    runs-on: ubuntu-latest\n    timeout-minutes: 10\n";
  EXPECT_TRUE(consumer.starts_with(kHead + "    env:\n      VORLANE_VERSION: \"9.4.2\"\n"
                                           "    steps:\n      - uses: actions/checkout@v7\n"))
      << consumer;
  EXPECT_TRUE(producer.starts_with(kHead + "    steps:\n      - uses: actions/checkout@v7\n"))
      << producer;
  EXPECT_TRUE(consumer.ends_with("      - name: Governance gate\n        run: vorlane validate\n"));
  EXPECT_TRUE(producer.ends_with("      - name: Governance gate\n        run: vorlane validate\n"));
  EXPECT_TRUE(gitlab.starts_with("# vorlane governance gate\nvorlane-gate:\n  stage: test\n"
                                 "  image: alpine:latest\n  timeout: 10 minutes\n  variables:\n"
                                 "    VORLANE_VERSION: \"9.4.2\"\n  before_script:\n"
                                 "    - apk add --no-cache curl\n"))
      << gitlab;
  EXPECT_TRUE(gitlab.ends_with("  script:\n    - vorlane validate\n  only:\n    - merge_requests\n"));

  // Both installs fetch the installer and its digest with curl -sSfL and run
  // it only after sha256sum accepted it.
  for (const std::string* text : {&consumer, &gitlab}) {
    // find returns npos for a missing string, and npos is larger than any position, so a missing
    // later step fails its EXPECT_LT.
    size_t fetch = text->find("curl -sSfL -o \"$tmp/install.sh\" \"$dl/install.sh\"");
    size_t digest = text->find("curl -sSfL -o \"$tmp/install.sh.sha256\"");
    size_t check = text->find("| sha256sum -c -");
    size_t run = text->find("sh \"$tmp/install.sh\"");
    EXPECT_NE(fetch, std::string::npos) << *text;
    EXPECT_LT(fetch, digest);
    EXPECT_LT(digest, check);
    EXPECT_LT(check, run);
    // The URL keeps the shell variable, so the version is resolved when the job runs.
    EXPECT_TRUE(text::Contains(*text, "/download/v${VORLANE_VERSION}\"")) << *text;
  }
  // The producer builds from source, so no pinned version may leak into it.
  EXPECT_FALSE(text::Contains(producer, "VORLANE_VERSION"));
  for (const char* step : {"ML-1A (severity anchor) — fetch origin/main for vorlane validate",
                           "FETCH_EXIT", "scripts/install-deps", "Build vorlane from source",
                           "install -m 0755 build/vorlane /usr/local/bin/vorlane"})
    EXPECT_TRUE(text::Contains(producer, step)) << step;
}

using CIWriter = ScaffoldWriterTest;

// Each manifest overwrites the previous one in the same root before the gate file is regenerated.
// The written text must match the form chosen by the expected flag, which shows IsProducerModule
// drives the writer. A mention of vorlane elsewhere, a plugin name or a commented declaration all
// give the consumer form.
TEST_F(CIWriter, ProducerIsTheTreeWhoseManifestDeclaresVorlane) {
  const struct {
    const char* manifest;
    bool producer;
  } cases[] = {
      {"cmake_minimum_required(VERSION 3.25)\nproject(vorlane VERSION 0.1.0 LANGUAGES CXX)\n", true},
      {"  project(vorlane)  \r\n", true},
      {"project(vorlane\n  VERSION 2.0)\n", true},
      {"project(shop)\nFetchContent_Declare(vorlane GIT_REPOSITORY https://x/vorlane)\n", false},
      {"project(vorlane-plugin)\n", false},
      {"# project(vorlane)\n", false},
  };
  for (const auto& c : cases) {
    t_.Write("CMakeLists.txt", c.manifest);
    EXPECT_EQ(IsProducerModule(t_.dir), c.producer) << c.manifest;
    std::ostringstream out;
    // ASSERT stops the test at once if writing fails, rather than comparing against a missing
    // file.
    ASSERT_TRUE(generateCIWorkflow({.CI = "github-actions"}, out).ok());
    EXPECT_EQ(t_.Read(".github/workflows/vorlane-gate.yml"),
              gateWorkflowText(c.producer, VORLANE_VERSION))
        << c.manifest;
  }
  // Without any manifest the tree is a consumer.
  std::filesystem::remove(t_ / "CMakeLists.txt");
  EXPECT_FALSE(IsProducerModule(t_.dir));
}

TEST_F(CIWriter, WhichFileTheCISettingWrites) {
  const struct {
    const char* ci;
    const char* file;  // nullptr: none
  } cases[] = {
      {"github-actions", ".github/workflows/vorlane-gate.yml"},
      {"gitlab-ci", ".gitlab-ci-vorlane.yml"},
      {"none", nullptr},
      {"GitHub-Actions", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh empty directory, which the replaced runenv::getwd returns as the
    // working directory.
    testutil::TempDir dir;
    runenv::getwd = [&]() -> Result<std::string> { return dir.dir; };
    std::ostringstream out;
    ASSERT_TRUE(generateCIWorkflow({.CI = c.ci}, out).ok()) << c.ci;
    // For unrecognised values, nothing is printed and not even .github is created.
    if (c.file == nullptr) {
      EXPECT_EQ(out.str(), "") << c.ci;
      EXPECT_TRUE(std::filesystem::is_empty(dir.dir)) << c.ci;
      continue;
    }
    EXPECT_EQ(out.str(), "  ✓ " + std::string(c.file) + "\n");
    const std::string written = dir.Read(c.file);
    // The temporary directory has no manifest, so GitHub Actions must produce the consumer form.
    EXPECT_EQ(written, std::string(c.ci) == "gitlab-ci" ? gitlabCIText(VORLANE_VERSION)
                                                         : gateWorkflowText(false, VORLANE_VERSION));
    // VORLANE_VERSION is a string literal here, so adjacent literals concatenate into the expected
    // env line.
    EXPECT_TRUE(text::Contains(written, "VORLANE_VERSION: \"" VORLANE_VERSION "\"\n"));
  }
}

// With a real discovery workflow present, the stale gate file must stay as it was. Once the
// discovery file is replaced by a link to a file outside the root, the link counts as absent and
// the gate is written with mode 0644.
TEST_F(CIWriter, TheDiscoveryWorkflowTakesPrecedenceUnlessItIsALink) {
  t_.Write(".github/workflows/vorlane-validate.yml", "discover\n");
  t_.Write(".github/workflows/vorlane-gate.yml", "stale\n");
  std::ostringstream out;
  ASSERT_TRUE(generateCIWorkflow({.CI = "github-actions"}, out).ok());
  EXPECT_EQ(out.str(),
            "  ℹ .github/workflows/vorlane-validate.yml já existe — "
            ".github/workflows/vorlane-gate.yml não será escrito (ADR-2026-09-29 D2)\n");
  EXPECT_EQ(t_.Read(".github/workflows/vorlane-gate.yml"), "stale\n");

  std::filesystem::remove(t_ / ".github/workflows/vorlane-validate.yml");
  outside_.Write("validate.yml", "elsewhere\n");
  std::filesystem::create_symlink(outside_ / "validate.yml",
                                  t_ / ".github/workflows/vorlane-validate.yml");
  EXPECT_FALSE(discoverWorkflowPresent(t_.dir));
  // The stream is cleared so the second run's output is compared on its own.
  out.str("");
  ASSERT_TRUE(generateCIWorkflow({.CI = "github-actions"}, out).ok());
  EXPECT_EQ(out.str(), "  ✓ .github/workflows/vorlane-gate.yml\n");
  EXPECT_EQ(t_.Read(".github/workflows/vorlane-gate.yml"), gateWorkflowText(false, VORLANE_VERSION));
  EXPECT_EQ(Mode(".github/workflows/vorlane-gate.yml"), 0644);
}

}  // namespace
}  // namespace vorlane::scaffold
