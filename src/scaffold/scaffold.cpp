// The scaffold run: its fixed table of steps and the loop over it.
#include "scaffold/scaffold.h"

#include "base/runenv.h"
#include "pathguard/guard.h"
#include "project/root.h"
#include "scaffold/generated_steps.h"
#include "scaffold/steps.h"

namespace vorlane::scaffold {

// An empty dir or "." means the current project's root. Any other directory goes through the path
// guard's root resolution, whose error comes back unchanged.
Result<std::string> scaffoldRoot(const std::string& dir) {
  if (dir.empty() || dir == ".") return project::Root();
  return pathguard::ResolveRoot(dir);
}

const std::array<Step, 17>& Steps() {
  // A function-local static, so the table is built once on the first call. Table order is run
  // order: step 1 fills ctx.root before any later step sees the shared context.
  static const std::array<Step, 17> kSteps{{
      {"project root", stepProjectRoot},
      {"governance directories", stepLayout},
      {"vault index", stepVaultIndex},
      {".gitattributes", stepGitAttributes},
      {".gitignore", stepGitIgnore},
      {"vorlane.yaml", stepVorlaneConfig},
      {"validate script", stepValidateScript},
      {"attention scripts", stepAttentionScripts},
      {"credential-guard script", stepCredentialGuardScript},
      {"git-branch-guard script", stepGitBranchGuardScript},
      {"CI workflow", stepCIWorkflow},
      {"git hooks", stepGitHooks},
      {"commit-message hook", stepCommitMsgHook},
      {"CLAUDE.md", stepClaudeMD},
      {"slash-command prompts", stepClaudeCommands},
      {"pom.xml", stepPomXML},
      {"hooks of detected harnesses", stepDetectedHooks},
  }};
  return kSteps;
}

Status Scaffold(const harness::ScaffoldConfig& cfg, std::ostream& out, std::ostream& err) {
  Context ctx{cfg, "", "", out, err};
  // A failed getwd is not fatal. cwd stays empty, and the last step then skips hook injection.
  if (Result<std::string> wd = runenv::getwd(); wd.ok()) ctx.cwd = *wd;
  // Every step gets the same ctx by reference. The first non-ok status ends the loop, and the
  // files written by earlier steps remain.
  for (const Step& step : Steps())
    if (Status s = step.run(ctx); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace vorlane::scaffold
