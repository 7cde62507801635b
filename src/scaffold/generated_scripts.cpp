// Steps 7–10 of the scaffold run: the validate, attention and guard scripts.
#include "scaffold/generated_steps.h"

namespace vorlane::scaffold {

Status stepValidateScript(Context&) { return Status::Ok(); }
Status stepAttentionScripts(Context&) { return Status::Ok(); }
Status stepCredentialGuardScript(Context&) { return Status::Ok(); }
Status stepGitBranchGuardScript(Context&) { return Status::Ok(); }

}  // namespace vorlane::scaffold
