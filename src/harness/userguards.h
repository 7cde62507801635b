#pragma once
// Whether the user already runs a guard for every project from a harness's
// user-level settings in the home directory. The project hook writers then
// leave that guard's entries out, so that one tool call is not checked
// twice. These tests only read, read afresh at every call, and answer "not
// installed" whenever they cannot tell.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vorlane::harness {

/// `<home>/.vorlane/scripts/vorlane-credential-guard.sh`; nothing without a
/// home directory.
std::optional<std::string> globalCredentialGuardScriptPath();

/// `<home>/.vorlane/scripts/vorlane-git-branch-guard.sh`; nothing without a
/// home directory.
std::optional<std::string> globalGitBranchGuardScriptPath();

/// The top-level object of the JSON file at `parts` under the home
/// directory (JSON null reads as an empty object); nothing when there is no
/// home directory or the file is missing, unreadable, not JSON or not an
/// object.
std::optional<nlohmann::json> readGlobalHookJSON(std::initializer_list<std::string_view> parts);

/// `command` with, for a text that starts with a drive letter, a colon and
/// a slash or backslash, every backslash turned into a slash; then runs of
/// slashes collapsed, invalid UTF-8 bytes written as U+FFFD and one
/// trailing slash dropped (unless the text is "/").
std::string normalizeGuardPath(std::string_view command);

/// Whether both commands normalise to the same bytes.
bool samePathCommand(std::string_view a, std::string_view b);

/// Whether an entry of the event array `event` whose matcher is `matcher`
/// has a hook object of type "command" whose command matches `command`.
bool hookArrayHasCommand(const nlohmann::json& event, std::string_view matcher,
                         std::string_view command);

/// Whether an object element of `array` has the text member `key` matching
/// `command` (and, with `require_type`, `type` "command").
bool simpleArrayHasValue(const nlohmann::json& array, std::string_view key,
                         std::string_view command, bool require_type);

bool globalCredentialGuardInstalledClaude();
bool globalCredentialGuardInstalledCodex();
bool globalCredentialGuardInstalledGemini();
bool globalCredentialGuardInstalledCursor();
bool globalCredentialGuardInstalledCopilot();
bool globalCredentialGuardInstalledKiro();
bool globalCredentialGuardInstalledWindsurf();

bool globalGitBranchGuardInstalledClaude();
bool globalGitBranchGuardInstalledCodex();
bool globalGitBranchGuardInstalledGemini();
bool globalGitBranchGuardInstalledCursor();
bool globalGitBranchGuardInstalledCopilot();

}  // namespace vorlane::harness
