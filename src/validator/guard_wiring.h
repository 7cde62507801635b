#pragma once
// The guard hook entries of the harnesses' hook files, project and home
// directory: whether each harness would actually run the guard, and run it in
// a way that fails closed. The rule checks themselves are declared in
// checks.h; these are the helpers they share and that tests examine.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "hookspec/harnesses.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// A JSON string value holding a marker, and whether the object that holds it
/// directly also has "type":"command".
struct guardCommandMatch {
  std::string raw;
  bool typeIsCommand = false;
  bool operator==(const guardCommandMatch&) const = default;
};

/// Every string value of `doc`, at any depth and under any member name, that
/// contains `marker`. Strings directly inside an array never carry the type.
std::vector<guardCommandMatch> collectCommandsWithMarker(const nlohmann::json& doc,
                                                         std::string_view marker);

/// Each distinct (raw, typeIsCommand) pair of `matches` once, in order.
std::vector<guardCommandMatch> distinctCommandMatches(std::vector<guardCommandMatch> matches);

/// How a hook command's script path depends on where the harness runs it.
enum hookAnchorage { hookPathAnchored, hookPathCwdDependent, hookPathOtherExpansion };

/// `raw` without one pair of surrounding double quotes, and whether it had them.
std::pair<std::string, bool> unquoteHookCommand(std::string_view raw);

/// The anchorage class of an unquoted command (`quoted`: it had outer quotes,
/// which stop the shell's "~/" expansion).
hookAnchorage classifyHookAnchorage(std::string_view command, bool quoted);

/// Why an unquoted cwd-dependent command does not resolve from the project
/// root: the $PWD, quoted-tilde, named-user-tilde or bare-relative text.
std::string cwdDependentReason(std::string_view command);

/// The script a raw project hook command runs, joined to `root`; nothing for
/// commands whose path cannot be known without a shell (other expansions,
/// quoted text, absolute and "~/" paths).
std::optional<std::string> resolveCredentialGuardHookPath(std::string_view raw,
                                                          const std::string& root);

/// The marked commands of one event of a hook document: with an empty
/// `matcher` the whole value of hooks.<event>, otherwise the "hooks" of the
/// first element of that array whose "matcher" equals `matcher`.
std::vector<guardCommandMatch> extractCredentialGuardCommandsFromEvent(const nlohmann::json& doc,
                                                                       std::string_view event,
                                                                       std::string_view matcher,
                                                                       std::string_view marker);

/// True when an event value holds the exact current home credential command
/// (as a string, or the "command" of an object, alone or in an array).
bool credentialGuardGlobalExactMatchInEvent(const nlohmann::json& event);

/// True when the home Windsurf hook file runs the exact current home
/// credential command in both pre_run_command and pre_write_code.
bool credentialGuardGlobalInstalledWindsurf();

/// The project hook files that must carry the credential guard in given
/// events: one finding per file and event without any credential entry.
Result<Findings> validateCredentialGuardPresenceRequired();

/// The Claude Code matcher warnings of one decoded settings document: at most
/// one per event (PreToolUse, PostToolUse) for a guard entry whose matcher
/// covers Bash but not PowerShell.
Findings validateClaudeGuardHookMatcherWarningsInFile(const nlohmann::json& doc,
                                                      std::string_view label);

/// What reading and decoding one hook file gave.
enum class hookFileState { kAbsent, kUnreadable, kNotJSON, kNotUTF8, kDecoded };

/// Reads `path` as a regular file and decodes it into `doc`.
hookFileState loadHookFile(const std::string& path, nlohmann::json& doc);

}  // namespace vorlane::validator
