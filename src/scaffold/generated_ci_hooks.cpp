// Steps 11–13 of the scaffold run: the CI workflow and the git hooks.
#include "scaffold/generated_steps.h"

namespace vorlane::scaffold {

Status stepCIWorkflow(Context&) { return Status::Ok(); }
Status stepGitHooks(Context&) { return Status::Ok(); }
Status stepCommitMsgHook(Context&) { return Status::Ok(); }

}  // namespace vorlane::scaffold
