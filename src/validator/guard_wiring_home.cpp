// The home-directory half of the guard wiring checks: the user-level hook
// files of each harness and the two guard scripts under ~/.vorlane/scripts.
#include <nlohmann/json.hpp>

#include "base/path.h"
#include "base/runenv.h"
#include "pathguard/home.h"
#include "validator/checks.h"
#include "hookspec/forms.h"
#include "validator/guard_hook_scope.h"
#include "validator/guard_wiring.h"

namespace vorlane::validator {

namespace {

// The home directory's hook files of the guard named by `scriptMarker`;
// nothing when the home directory is unknown or empty.
std::optional<guardHookScope> HomeScope(std::string_view scriptMarker) {
  // An error or an empty path from pathguard::Dir gives no scope. Every global check below then
  // returns an empty Findings instead of an error.
  Result<std::string> home = pathguard::Dir();
  if (!home.ok() || home->empty()) return std::nullopt;
  return guardHookScope{*home, hookspec::guardGlobalHookFiles(scriptMarker), true};
}

}  // namespace

// The home-directory counterpart of the project resolvable check, with the same arguments. A
// missing home means no findings, whereas the project checks fail outright when the working
// directory cannot be found.
Result<Findings> validateGuardGlobalHookResolvable(std::string_view rule,
                                                   std::string_view scriptMarker,
                                                   std::string_view subcommandMarker,
                                                   std::string_view subcommandText) {
  std::optional<guardHookScope> home = HomeScope(scriptMarker);
  if (!home) return Findings{};
  return guardHookResolvableIn(*home, scriptMarker, subcommandMarker, subcommandText);
}

// Home-scope script warnings for the shell-script guard form. Like every check here, it resolves
// the home hook files from `scriptMarker` first.
Result<Findings> validateGuardGlobalHookShLegacyWarnings(std::string_view scriptMarker) {
  std::optional<guardHookScope> home = HomeScope(scriptMarker);
  if (!home) return Findings{};
  return guardHookShLegacyIn(*home, scriptMarker);
}

// Shares guardHookOlderFormIn with the D11 check below and differs from it only in the form
// selector passed.
Result<Findings> validateGuardGlobalHookD2InlineWarnings(std::string_view scriptMarker,
                                                         std::string_view subcommandMarker,
                                                         std::string_view subcommandText) {
  std::optional<guardHookScope> home = HomeScope(scriptMarker);
  if (!home) return Findings{};
  return guardHookOlderFormIn(*home, subcommandMarker, subcommandText, hookspec::GuardFormMatch::kD2Legacy);
}

// The scope comes from `scriptMarker`, while the older-form search itself uses only the subcommand
// marker and text.
Result<Findings> validateGuardGlobalHookD11LegacyWarnings(std::string_view scriptMarker,
                                                          std::string_view subcommandMarker,
                                                          std::string_view subcommandText) {
  std::optional<guardHookScope> home = HomeScope(scriptMarker);
  if (!home) return Findings{};
  return guardHookOlderFormIn(*home, subcommandMarker, subcommandText, hookspec::GuardFormMatch::kD11Legacy);
}

Result<Findings> validateClaudeGuardHookMatcherGlobalWarnings() {
  // Unlike HomeScope, this reads the home directory from runenv::UserHomeDir and looks only at the
  // Claude Code settings file.
  Result<std::string> home = runenv::UserHomeDir();
  if (!home.ok() || home->empty()) return Findings{};
  nlohmann::json doc;
  // Absent, unreadable, non-JSON and non-UTF-8 files give no matcher warnings. Those states are
  // reported by the resolvable check instead.
  if (loadHookFile(path::Join({*home, ".claude", "settings.json"}), doc) != hookFileState::kDecoded)
    return Findings{};
  // The label uses the tilde form, so each warning names the file the way the user sees it rather
  // than by its absolute path.
  return validateClaudeGuardHookMatcherWarningsInFile(doc, "~/.claude/settings.json");
}

}  // namespace vorlane::validator
