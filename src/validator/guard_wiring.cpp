/*
 * Finds guard hook commands in hook-file JSON and judges how they resolve. Collect walks any JSON
 * value for strings holding a marker and notes whether each sat directly in an object whose type
 * is "command"; the event extractor narrows that walk to one event and optional matcher. The text
 * helpers split quoting, classify how a command's path is anchored, explain a cwd-dependent one
 * and turn a credential guard path into a file under the root. The validate functions load files
 * through loadHookFile and return Findings, or an error when the root or working directory cannot
 * be found.
 */
#include "validator/guard_wiring.h"

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "base/json.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "pathguard/anchored.h"
#include "project/readcache.h"
#include "validator/checks.h"
#include "hookspec/forms.h"
#include "validator/guard_hook_scope.h"
#include "validator/validator.h"
#include "project/root.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kEmDash = "\xe2\x80\x94";

// substr clamps to the string's length, so a shorter s simply compares unequal.
bool HasPrefix(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Strings at the top or in arrays are collected untyped; in an object only direct string members
// take the object's typed flag, and nested values are searched afresh. For
// {"type":"command","command":"... marker"} the match is typed, but the same command one array
// deeper under that object is not. The type member itself is tested against the marker like any
// other string.
void Collect(const nlohmann::json& v, std::string_view marker,
             std::vector<guardCommandMatch>& out) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (text::Contains(s, marker)) out.push_back({s, false});
  } else if (v.is_array()) {
    for (const auto& item : v) Collect(item, marker, out);
  } else if (v.is_object()) {
    auto type = v.find("type");
    bool typed =
        type != v.end() && type->is_string() && type->get_ref<const std::string&>() == "command";
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (text::Contains(s, marker)) out.push_back({s, typed});
      } else {
        Collect(*it, marker, out);
      }
    }
  }
}

// The project's hook files under the project root.
Result<guardHookScope> ProjectScope() {
  Result<std::string> root = project::Root();
  if (!root.ok()) return std::move(root).take_error();
  return guardHookScope{*root, hookspec::guardHookFiles()};
}

}  // namespace

std::vector<guardCommandMatch> collectCommandsWithMarker(const nlohmann::json& doc,
                                                         std::string_view marker) {
  std::vector<guardCommandMatch> out;
  Collect(doc, marker, out);
  return out;
}

// Keeps the first of each equal (raw, typed) pair in input order; the same text with different
// typed flags stays twice.
std::vector<guardCommandMatch> distinctCommandMatches(std::vector<guardCommandMatch> matches) {
  std::set<std::pair<std::string, bool>> seen;
  std::vector<guardCommandMatch> out;
  for (guardCommandMatch& m : matches)
    if (seen.insert({m.raw, m.typeIsCommand}).second) out.push_back(std::move(m));
  return out;
}

// Only a value with a double quote at each end is unquoted, and inner quotes are left alone: "\"a
// b\"" gives a b with true, while a lone quote character stays as it is.
std::pair<std::string, bool> unquoteHookCommand(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
    return {std::string(raw.substr(1, raw.size() - 2)), true};
  return {std::string(raw), false};
}

// Order matters: the project-root variables, the top-level expansion, an anchored path and an
// unquoted ~/ count as anchored first; $PWD forms are caught before the general $ test, which
// would call them another expansion like $HOME/x. Quoted ~/, ~user and bare relative paths fall
// through to cwd-dependent.
hookAnchorage classifyHookAnchorage(std::string_view command, bool quoted) {
  if (HasPrefix(command, "$CLAUDE_PROJECT_DIR/") || HasPrefix(command, "$GEMINI_PROJECT_DIR/") ||
      HasPrefix(command, "$(git rev-parse --show-toplevel)/") || pathguard::IsAnchored(command) ||
      (HasPrefix(command, "~/") && !quoted))
    return hookPathAnchored;
  if (HasPrefix(command, "$PWD/") || HasPrefix(command, "${PWD}/") || HasPrefix(command, "./") ||
      HasPrefix(command, "../"))
    return hookPathCwdDependent;
  if (HasPrefix(command, "$")) return hookPathOtherExpansion;
  return hookPathCwdDependent;
}

// Picks the message by cases in order: any $PWD, then a leading ~/ (anchored by
// classifyHookAnchorage only when unquoted), then any other leading tilde, else a bare relative
// path.
std::string cwdDependentReason(std::string_view command) {
  if (text::Contains(command, "$PWD") || text::Contains(command, "${PWD}"))
    return "with a $PWD path \xe2\x80\x94 $PWD expands to the current working directory, not the "
           "project root; run `vorlane update` to fix it";
  if (HasPrefix(command, "~/"))
    return "with a quoted tilde path \xe2\x80\x94 double quotes prevent shell tilde expansion, so "
           "this never resolves to $HOME; run `vorlane update` to fix it";
  if (HasPrefix(command, "~"))
    return "with a named-user tilde path \xe2\x80\x94 ~user/ expands to that user's home "
           "directory, "
           "not the project root, and this validator cannot resolve it without running a shell; "
           "run `vorlane update` to fix it";
  return "with a bare relative path \xe2\x80\x94 this command only resolves from the project root "
         "and will silently fail when the agent's cwd is a subdirectory; run `vorlane update` to "
         "fix it";
}

// The project variables map to a path under root; the top-level form is accepted only inside
// double quotes; one leading "bash " is dropped. Any remaining expansion, quote, anchored or ~/
// path gives nothing, and the rest joins to root, so bash scripts/g.sh becomes root/scripts/g.sh.
std::optional<std::string> resolveCredentialGuardHookPath(std::string_view raw,
                                                          const std::string& root) {
  for (std::string_view var : {"$CLAUDE_PROJECT_DIR/", "$GEMINI_PROJECT_DIR/"})
    if (HasPrefix(raw, var)) return path::Join(root, raw.substr(var.size()));
  constexpr std::string_view kTopLevel = "\"$(git rev-parse --show-toplevel)/";
  if (HasPrefix(raw, kTopLevel) && raw.size() > kTopLevel.size() && raw.back() == '"')
    return path::Join(root, raw.substr(kTopLevel.size(), raw.size() - kTopLevel.size() - 1));
  std::string_view rest = raw;
  if (HasPrefix(rest, "bash ")) rest.remove_prefix(5);
  if (HasPrefix(rest, "$") || HasPrefix(rest, "\"") || pathguard::IsAnchored(rest) ||
      HasPrefix(rest, "~/"))
    return std::nullopt;
  return path::Join(root, rest);
}

// Without a matcher the whole event value is searched. With one, the event must be an array and
// only the first entry whose matcher equals it exactly is searched; if that entry has no hooks key
// the result is empty and later entries with the same matcher are not consulted.
std::vector<guardCommandMatch> extractCredentialGuardCommandsFromEvent(const nlohmann::json& doc,
                                                                       std::string_view event,
                                                                       std::string_view matcher,
                                                                       std::string_view marker) {
  if (!doc.is_object()) return {};
  auto hooks = doc.find("hooks");
  if (hooks == doc.end() || !hooks->is_object()) return {};
  auto value = hooks->find(std::string(event));
  if (value == hooks->end()) return {};
  if (matcher.empty()) return collectCommandsWithMarker(*value, marker);
  if (!value->is_array()) return {};
  for (const auto& entry : *value) {
    if (!entry.is_object()) continue;
    auto m = entry.find("matcher");
    if (m == entry.end() || !m->is_string() || m->get_ref<const std::string&>() != matcher)
      continue;
    auto entry_hooks = entry.find("hooks");
    if (entry_hooks == entry.end()) return {};
    return collectCommandsWithMarker(*entry_hooks, marker);
  }
  return {};
}

// The event may be one string, one object with a command, or an array of either; a match needs the
// expected global command exactly.
bool credentialGuardGlobalExactMatchInEvent(const nlohmann::json& event) {
  const std::string expected = hookspec::credentialGuardGlobalExpectedCmdWindsurf();
  auto is_expected_string = [&](const nlohmann::json& v) {
    return v.is_string() && v.get_ref<const std::string&>() == expected;
  };
  auto has_expected_command = [&](const nlohmann::json& v) {
    if (!v.is_object()) return false;
    auto c = v.find("command");
    return c != v.end() && is_expected_string(*c);
  };
  if (event.is_array()) {
    for (const auto& item : event)
      if (has_expected_command(item) || is_expected_string(item)) return true;
    return false;
  }
  return is_expected_string(event) || has_expected_command(event);
}

// True only when the home-directory hooks file holds the exact global command in both
// pre_run_command and pre_write_code. A missing home, an unreadable or undecodable file, or a
// top-level value other than an object or null gives false.
bool credentialGuardGlobalInstalledWindsurf() {
  Result<std::string> home = runenv::UserHomeDir();
  if (!home.ok() || home->empty()) return false;
  Result<std::string> content =
      project::readRegularFile(path::Join({*home, ".codeium", "windsurf", "hooks.json"}));
  if (!content.ok()) return false;
  Result<nlohmann::json> doc = json::Decode(*content);
  // A null document is accepted and treated as an empty hooks object, so it fails the event loop
  // below.
  if (!doc.ok() || !(doc->is_object() || doc->is_null())) return false;
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json* hooks = &kEmpty;
  if (doc->is_object()) {
    auto it = doc->find("hooks");
    if (it != doc->end() && it->is_object()) hooks = &*it;
  }
  for (const char* event : {"pre_run_command", "pre_write_code"}) {
    auto it = hooks->find(event);
    if (it == hooks->end() || !credentialGuardGlobalExactMatchInEvent(*it)) return false;
  }
  return true;
}

// A decode failure is split by whether the bytes are valid UTF-8, so callers can tell non-UTF-8
// content from malformed JSON; doc is written only for kDecoded.
hookFileState loadHookFile(const std::string& file, nlohmann::json& doc) {
  Result<std::string> content = project::readRegularFile(file);
  if (!content.ok())
    return content.error().Is(ErrorKind::kNotExist) ? hookFileState::kAbsent
                                                    : hookFileState::kUnreadable;
  Result<nlohmann::json> decoded = json::Decode(*content);
  if (!decoded.ok())
    return text::ValidUTF8(*content) ? hookFileState::kNotJSON : hookFileState::kNotUTF8;
  doc = std::move(*decoded);
  return hookFileState::kDecoded;
}

// Errors only when the project root cannot be found; the scan itself is done by
// guardHookResolvableIn.
Result<Findings> validateGuardHookResolvable(std::string_view rule, std::string_view scriptMarker,
                                             std::string_view subcommandMarker,
                                             std::string_view subcommandText) {
  Result<guardHookScope> project = ProjectScope();
  if (!project.ok()) return std::move(project).take_error();
  return guardHookResolvableIn(*project, scriptMarker, subcommandMarker, subcommandText);
}

namespace {

struct credentialGuardEvent {
  std::string event;
  std::string matcher;  ///< empty: none
};

struct credentialGuardRequiredRow {
  hookspec::guardHookFile hookFile;
  std::vector<credentialGuardEvent> events;
  std::function<bool()> skipWhen;  ///< empty: never skipped
};

// The first row is skipped when the global command is already installed in the home directory, so
// the project file then need not carry it; the second row is always checked, once per tool
// matcher.
const std::vector<credentialGuardRequiredRow>& credentialGuardRequiredEvents() {
  static const std::vector<credentialGuardRequiredRow> rows = {
      {{".windsurf/hooks.json", "Windsurf", false, false, hookspec::kShellFormTwoShell},
       {{"pre_run_command", ""}, {"pre_write_code", ""}},
       credentialGuardGlobalInstalledWindsurf},
      {{".amazonq/cli-agents/q_cli_default.json", "Amazon Q", false, false, hookspec::kShellFormPosix},
       {{"preToolUse", "execute_bash"}, {"preToolUse", "fs_write"}},
       nullptr},
  };
  return rows;
}

}  // namespace

// Files not decoded to JSON are skipped here. For each required event both markers are counted,
// and an event with neither gets one finding labelled like preToolUse[execute_bash].
Result<Findings> validateCredentialGuardPresenceRequired() {
  Result<std::string> root = project::Root();
  if (!root.ok()) return std::move(root).take_error();
  Findings out;
  for (const credentialGuardRequiredRow& row : credentialGuardRequiredEvents()) {
    if (row.skipWhen && row.skipWhen()) continue;
    nlohmann::json doc;
    if (loadHookFile(path::Join(*root, row.hookFile.path), doc) != hookFileState::kDecoded)
      continue;
    for (const credentialGuardEvent& e : row.events) {
      size_t count =
          extractCredentialGuardCommandsFromEvent(doc, e.event, e.matcher, hookspec::kCredentialScriptMarker)
              .size() +
          extractCredentialGuardCommandsFromEvent(doc, e.event, e.matcher,
                                                  hookspec::kCredentialSubcommandMarker)
              .size();
      if (count != 0) continue;
      std::string label = e.matcher.empty() ? e.event : e.event + "[" + e.matcher + "]";
      out.push_back(fmt::format(
          "{} ({}) is present but has no credential guard entry in event {} {} run `vorlane "
          "update` to add the credential guard wiring",
          row.hookFile.path, row.hookFile.harness, label, kEmDash));
    }
  }
  return out;
}

Result<Findings> validateCredentialGuardHookResolvable() {
  Result<Findings> wiring =
      validateGuardHookResolvable("credential_guard_hook_resolvable", hookspec::kCredentialScriptMarker,
                                  hookspec::kCredentialSubcommandMarker, "credential");
  // The first error returned drops the other part's findings; on success wiring findings come
  // before presence findings.
  if (!wiring.ok()) return wiring;
  Result<Findings> presence = validateCredentialGuardPresenceRequired();
  if (!presence.ok()) return presence;
  wiring->insert(wiring->end(), presence->begin(), presence->end());
  return wiring;
}

// Runs in the validator's working directory, not the project root used by the resolvability
// checks.
Result<Findings> validateGuardHookShLegacyWarnings(std::string_view scriptMarker) {
  Result<std::string> cwd = validatorGetwd();
  if (!cwd.ok()) return std::move(cwd).take_error();
  return guardHookShLegacyIn({*cwd, hookspec::guardHookFiles()}, scriptMarker);
}

// Same older-form scan as the D11 check below, differing only in the legacy form it looks for.
Result<Findings> validateGuardHookD2InlineWarnings(std::string_view subcommandMarker,
                                                   std::string_view subcommandText) {
  Result<guardHookScope> project = ProjectScope();
  if (!project.ok()) return std::move(project).take_error();
  return guardHookOlderFormIn(*project, subcommandMarker, subcommandText,
                              hookspec::GuardFormMatch::kD2Legacy);
}

Result<Findings> validateGuardHookD11LegacyWarnings(std::string_view subcommandMarker,
                                                    std::string_view subcommandText) {
  Result<guardHookScope> project = ProjectScope();
  if (!project.ok()) return std::move(project).take_error();
  return guardHookOlderFormIn(*project, subcommandMarker, subcommandText,
                              hookspec::GuardFormMatch::kD11Legacy);
}

// Looks at PreToolUse and PostToolUse entries with a non-empty string matcher and a hooks array.
// An entry running a guard subcommand whose matcher mentions Bash but not PowerShell is warned
// about: Bash warns, Bash|PowerShell and Edit do not. The break after a warning keeps it to one
// per event.
Findings validateClaudeGuardHookMatcherWarningsInFile(const nlohmann::json& doc,
                                                      std::string_view label) {
  if (!doc.is_object()) return {};
  auto hooks = doc.find("hooks");
  if (hooks == doc.end() || !hooks->is_object()) return {};
  Findings out;
  for (const char* event : {"PreToolUse", "PostToolUse"}) {
    auto entries = hooks->find(event);
    if (entries == hooks->end() || !entries->is_array()) continue;
    for (const auto& entry : *entries) {
      if (!entry.is_object()) continue;
      auto matcher = entry.find("matcher");
      auto entry_hooks = entry.find("hooks");
      if (matcher == entry.end() || !matcher->is_string() ||
          matcher->get_ref<const std::string&>().empty() || entry_hooks == entry.end() ||
          !entry_hooks->is_array())
        continue;
      // Only the credential and git-branch subcommand markers mark an entry as a guard;
      // script-path commands do not.
      bool runs_guard = false;
      for (const auto& h : *entry_hooks) {
        if (!h.is_object()) continue;
        auto command = h.find("command");
        if (command == h.end() || !command->is_string()) continue;
        const std::string& c = command->get_ref<const std::string&>();
        if (text::Contains(c, hookspec::kCredentialSubcommandMarker) ||
            text::Contains(c, hookspec::kGitBranchSubcommandMarker)) {
          runs_guard = true;
          break;
        }
      }
      const std::string& m = matcher->get_ref<const std::string&>();
      if (!runs_guard || !text::Contains(m, "Bash") || text::Contains(m, "PowerShell")) continue;
      out.push_back(fmt::format(
          "{}: Claude Code guard hook has matcher {} {} PowerShell is not covered; the hook will "
          "not fire on Windows (run `vorlane update` to migrate to \"Bash|PowerShell\")",
          label, text::Quote(m), kEmDash));
      break;
    }
  }
  return out;
}

// A missing or broken settings file gives no findings; the file is read from the working
// directory.
Result<Findings> validateClaudeGuardHookMatcherWarnings() {
  Result<std::string> cwd = validatorGetwd();
  if (!cwd.ok()) return std::move(cwd).take_error();
  nlohmann::json doc;
  if (loadHookFile(path::Join(*cwd, ".claude/settings.json"), doc) != hookFileState::kDecoded)
    return Findings{};
  return validateClaudeGuardHookMatcherWarningsInFile(doc, ".claude/settings.json");
}

}  // namespace vorlane::validator
