// Steps 11–13 of the scaffold run: the CI workflow and the git hooks.
#include "scaffold/ci_workflows.h"
#include "scaffold/generated_steps.h"
#include "scaffold/git_hooks.h"

namespace vorlane::scaffold {

Status stepCIWorkflow(Context& ctx) { return generateCIWorkflow(ctx.settings, ctx.out); }

Status stepGitHooks(Context& ctx) { return generateGitHooks(ctx.settings, ctx.out); }

Status stepCommitMsgHook(Context& ctx) { return generateCommitMsgHook(ctx.settings, ctx.out); }

}  // namespace vorlane::scaffold
