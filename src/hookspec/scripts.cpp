/*
 * Serves the three guard script templates from the assets compiled into the program, each looked
 * up by its asset path; a path with no embedded file gives an empty view.
 */
#include "hookspec/scripts.h"

#include "base/embed.h"

namespace vorlane::hookspec {

namespace {

std::string_view embedded(std::string_view path) { return embed::Find(path).value_or(""); }

}  // namespace

std::string_view credentialGuardScriptTemplate() {
  return embedded("assets/hooks/vorlane-credential-guard.sh");
}

std::string_view gitBranchGuardScriptTemplate() {
  return embedded("assets/hooks/vorlane-git-branch-guard.sh");
}

std::string_view globalCredentialGuardScriptTemplate() {
  return embedded("assets/hooks/vorlane-credential-guard-global.sh");
}

}  // namespace vorlane::hookspec
