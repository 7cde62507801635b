#pragma once
// The exact bytes of the three guard wrapper scripts (files under
// assets/hooks/ compiled into the program). The script writers install these
// and the validator compares installed scripts with them.
#include <string_view>

namespace vorlane::hookspec {

/// The project credential-guard script (603 bytes), installed as
/// scripts/vorlane-credential-guard.sh.
std::string_view credentialGuardScriptTemplate();

/// The git-branch guard script (571 bytes), installed as
/// scripts/vorlane-git-branch-guard.sh and ~/.vorlane/scripts/vorlane-git-branch-guard.sh.
std::string_view gitBranchGuardScriptTemplate();

/// The home-directory credential-guard script (518 bytes), installed as
/// ~/.vorlane/scripts/vorlane-credential-guard.sh.
std::string_view globalCredentialGuardScriptTemplate();

}  // namespace vorlane::hookspec
