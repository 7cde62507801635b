#pragma once
// The steps of the scaffold run that write the project's generated files:
// scripts, CI workflow, git hooks, slash-command prompts and pom.xml. Each
// lives in a .cpp file of its own beside this header; the run (scaffold.cpp)
// only calls them. A step that is not built yet returns Ok and writes and
// prints nothing.
#include "base/error.h"
#include "scaffold/context.h"

namespace vorlane::scaffold {

/// 7: the validate script.
Status stepValidateScript(Context& ctx);
/// 8: the attention-signal and clean-up scripts (for ctx.cwd).
Status stepAttentionScripts(Context& ctx);
/// 9: the project credential-guard script (for ctx.cwd).
Status stepCredentialGuardScript(Context& ctx);
/// 10: the project git-branch-guard script (for ctx.cwd).
Status stepGitBranchGuardScript(Context& ctx);
/// 11: the CI workflow for settings.CI.
Status stepCIWorkflow(Context& ctx);
/// 12: the git hooks for settings.Hooks.
Status stepGitHooks(Context& ctx);
/// 13: the commit-message hook.
Status stepCommitMsgHook(Context& ctx);
/// 15: the slash-command prompts, existing files kept.
Status stepClaudeCommands(Context& ctx);
/// 16: pom.xml, only when settings.Backend is exactly "java".
Status stepPomXML(Context& ctx);

}  // namespace vorlane::scaffold
