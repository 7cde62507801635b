// Steps 7–10 of the scaffold run: the validate, attention and guard scripts.
#include "scaffold/generated_steps.h"
#include "scaffold/scripts.h"

namespace vorlane::scaffold {

Status stepValidateScript(Context& ctx) { return generateValidateScript(ctx.settings, ctx.out); }

Status stepAttentionScripts(Context& ctx) { return GenerateAttentionScripts(ctx.cwd, ctx.out); }

Status stepCredentialGuardScript(Context& ctx) {
  return GenerateCredentialGuardScript(ctx.cwd, ctx.out);
}

Status stepGitBranchGuardScript(Context& ctx) {
  return GenerateGitBranchGuardScript(ctx.cwd, ctx.out);
}

}  // namespace vorlane::scaffold
