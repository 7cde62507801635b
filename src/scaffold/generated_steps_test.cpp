// The generated-file steps inside the scaffold run: the lines they print, in
// their order, and the files they leave.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "project/testdir.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/git_hooks.h"
#include "scaffold/project_files.h"
#include "scaffold/scaffold.h"
#include "scaffold/scripts.h"

namespace vorlane::scaffold {
namespace {

using ScaffoldRun = project::ProjectDirTest;

// One full run with java, husky, github-actions and the REQ requirement gives each generated-file
// step something to write, pom.xml included; ends_with skips the lines that earlier steps print.
TEST_F(ScaffoldRun, WritesEveryGeneratedFileInStepOrder) {
  harness::ScaffoldConfig cfg{.ProjectName = "Loja",
                              .Backend = "java",
                              .PkgManager = "npm",
                              .Hooks = "husky",
                              .CI = "github-actions",
                              .RequireReqInCommit = true};
  std::ostringstream out, err;
  ASSERT_TRUE(Scaffold(cfg, out, err).ok()) << out.str() << err.str();
  EXPECT_TRUE(out.str().ends_with("  ✓ scripts/vorlane-validate.sh\n"
                                  "  ✓ scripts/vorlane-attention-signal.sh\n"
                                  "  ✓ scripts/vorlane-attention-cleanup.sh\n"
                                  "  ✓ scripts/vorlane-credential-guard.sh\n"
                                  "  ✓ scripts/vorlane-git-branch-guard.sh\n"
                                  "  ✓ .github/workflows/vorlane-gate.yml\n"
                                  "  ✓ .husky/pre-commit\n"
                                  "  ✓ .husky/commit-msg\n"
                                  "  ✓ CLAUDE.md\n"
                                  "  ✓ .claude/commands/vorlane (9 slash commands)\n"
                                  "  ✓ pom.xml\n"))
      << out.str();
  // No step of this run reports anything to standard error.
  EXPECT_EQ(err.str(), "");
  // Reads relative to the working directory, where the run wrote the project files.
  auto read = [](const char* rel) {
    std::ifstream in(rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read("scripts/vorlane-validate.sh"), buildValidateScript(cfg));
  // The gate workflow is expected in its non-producer form for this project.
  EXPECT_EQ(read(".github/workflows/vorlane-gate.yml"), gateWorkflowText(false, VORLANE_VERSION));
  EXPECT_EQ(read(".husky/commit-msg"), commitMsgScriptText());
  EXPECT_EQ(read("pom.xml"), pomXMLText("Loja"));

  // A second run keeps the prompts and pom.xml and rewrites the rest.
  out.str("");
  ASSERT_TRUE(Scaffold(cfg, out, err).ok());
  // On the second run every prompt already exists and pom.xml is kept, so these two lines end the
  // output; the rewritten files print their lines earlier.
  EXPECT_TRUE(out.str().ends_with(
      "  ✓ .claude/commands/vorlane (0 slash commands criados, 9 já existiam — não "
      "sobrescritos)\n  ℹ pom.xml já existe — mantido\n"))
      << out.str();
}

}  // namespace
}  // namespace vorlane::scaffold
