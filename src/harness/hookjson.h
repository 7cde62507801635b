#pragma once
// The JSON hook files that harnesses share with the user: their text form,
// the read-merge-write cycle and the merges and migrations of hook entries.
// The user's keys and entries always survive; the system recognises its own
// entries only by the exact text of their command (and matcher). A value the
// system would have to throw away to merge into (a `hooks` member that is
// not an object, an event that is not an array) stops the merge with an
// error instead, and the file is left as it was.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace vorlane::harness {

/// `v` as JSON text: two-space indentation, object keys in byte order, <, >
/// and & written as they are, no final newline (callers add one).
std::string marshalJSONNoEscape(const nlohmann::json& v);

/// The document of a hook file: a missing or zero-length file, or JSON
/// null, is an empty object; anything else must be one JSON object, else
/// "parsing <path>: <parser's message>".
Result<nlohmann::json> parseHookDocument(const std::string& path, std::string_view text);

/// "<member> is <a kind>, not <an object|an array>": the error of a merge
/// that found a value of the wrong kind where it must add entries.
Error wrongKind(std::string_view member, const nlohmann::json& v, bool want_object);

/// The object under `key` of `parent` for a merge: created empty when
/// absent or null; an error naming `member` when it holds anything else.
Result<nlohmann::json*> objectMember(nlohmann::json& parent, const std::string& key,
                                     std::string_view member);

/// The array under `key` of `parent` for a merge: created empty when absent
/// or null; an error naming `member` when it holds anything else.
Result<nlohmann::json*> arrayMember(nlohmann::json& parent, const std::string& key,
                                    std::string_view member);

/// In the matcher entries of `hooks.<event>` whose matcher is `matcher`,
/// every hook object whose command is `old_command` gets `new_command`.
/// Nothing else changes; an absent event, matcher or command changes nothing.
void migrateHookCommand(nlohmann::json& hooks, std::string_view event, std::string_view matcher,
                        std::string_view old_command, std::string_view new_command);

/// Makes `command` present under `matcher` in the event array `event` (absent
/// or null: a new array): added to the first entry with that matcher unless
/// one of its hook objects has it already, or as a new entry at the end.
/// Fails, changing nothing, when `event` or that entry's `hooks` holds
/// something other than an array; `member` names the event in the message.
Status mergeClaudeHookArray(nlohmann::json& event, std::string_view matcher,
                            std::string_view command, std::string_view member);

/// mergeClaudeHookArray on `hooks.<event>` (created when absent).
Status mergeEventCommand(nlohmann::json& hooks, std::string_view event, std::string_view matcher,
                         std::string_view command);

/// For each entry of the event array `event` under `from`: when all its hooks
/// run one of `guard_commands` it moves to `to`; when only some do, those
/// hook objects are dropped from it (the later merges add them under `to`).
void migrateGuardHookMatcher(nlohmann::json& event, std::string_view from, std::string_view to,
                             const std::vector<std::string>& guard_commands);

/// Flat hook arrays (objects with a `command` member).
/// Appends `entry` to `array` (absent or null: a new array) unless an object
/// element already has `command`. Fails on a value that is not an array.
Status mergeSimpleCommandArray(nlohmann::json& array, std::string_view command,
                               const nlohmann::json& entry, std::string_view member);

/// Appends {command, matcher} to `array` unless an object element has both.
Status mergeCursorGuardMatcherEntry(nlohmann::json& array, std::string_view command,
                                    std::string_view matcher, std::string_view member);

/// mergeSimpleCommandArray on `hooks.<key>` (created when absent).
Status mergeSimpleCommand(nlohmann::json& hooks, std::string_view key, std::string_view command,
                          const nlohmann::json& entry);

/// Sets `command` to `new_command` in every object element of `array` whose
/// command is `old_command`; anything but an array is left alone.
void migrateCursorSimpleCommand(nlohmann::json& array, std::string_view old_command,
                                std::string_view new_command);

/// Drops the object elements whose command is `command` from the top-level
/// array under `key`, and the key itself when nothing remains; anything but
/// an array is left alone.
void removeKnownCommandFromLegacyTopLevelArray(nlohmann::json& top, const std::string& key,
                                               std::string_view command);

/// One project hook file under the resolved root.
struct HookFileTarget {
  std::string root;  ///< resolved project root
  std::string path;  ///< the file, beneath `root`
};

/// The first steps every project hook writer shares: resolve `dir` (refusal
/// naming `dir` joined with `rel` when that fails), check `rel` beneath the
/// root with the path guard and create its directory (0755).
Result<HookFileTarget> prepareHookFile(const std::string& dir, std::string_view rel);

/// Reads and parses the hook file (parseHookDocument; a missing file is
/// empty).
Result<nlohmann::json> readHookDocument(const std::string& path);

/// Writes `doc` as marshalJSONNoEscape text and a newline over the file,
/// through a temporary file and a rename (mode kept, 0644 when new).
Status writeHookDocument(const HookFileTarget& target, const nlohmann::json& doc);

/// The read-merge-write cycle of a JSON hook file at `rel` (e.g.
/// ".claude/settings.json") under the project directory `dir`: prepare,
/// read, let `merge` change the document, write. A failure of any step
/// leaves the file as it was.
Status mergeHookFile(const std::string& dir, std::string_view rel,
                     const std::function<Status(nlohmann::json& doc)>& merge);

/// The `hooks` object of `doc` for the writers that merge into it (see
/// objectMember).
Result<nlohmann::json*> hooksObject(nlohmann::json& doc);

}  // namespace vorlane::harness
