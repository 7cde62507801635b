// Steps 2–6 of the scaffold run: directories, vault index, .gitattributes,
// .gitignore and vorlane.yaml.
#include "scaffold/steps.h"

namespace vorlane::scaffold {

Status stepLayout(Context&) { return Status::Ok(); }
Status stepVaultIndex(Context&) { return Status::Ok(); }
Status stepGitAttributes(Context&) { return Status::Ok(); }
Status stepGitIgnore(Context&) { return Status::Ok(); }
Status stepVorlaneConfig(Context&) { return Status::Ok(); }

}  // namespace vorlane::scaffold
