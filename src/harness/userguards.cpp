/*
 * Answers, for each supported harness, whether the user's home directory already wires a
 * credential or git-branch guard. For most harnesses it reads that harness's user-level JSON; for
 * the .kiro case it only checks that one file exists. Each JSON check resolves the home directory,
 * then reads and parses the file afresh through readGlobalHookJSON. It picks the `hooks` object
 * and one event inside it, and scans that event for an accepted command: the guard script path or
 * one of the three two-shell forms from hookspec. Commands are compared after normalizeGuardPath,
 * and any missing home, file, key or wrong type yields false.
 */
#include "harness/userguards.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "hookspec/forms.h"
#include "pathguard/home.h"

namespace vorlane::harness {

using nlohmann::json;

namespace {

// An error and an empty home path both count as no home, so ScriptPath gives nothing and every
// check built on these helpers answers false.
std::optional<std::string> Home() {
  Result<std::string> home = pathguard::Dir();
  if (!home.ok() || home->empty()) return std::nullopt;
  return std::move(home).value();
}

// Example: home /h/me and name x.sh give /h/me/.vorlane/scripts/x.sh, which the tests compare
// against after normalising.
std::optional<std::string> ScriptPath(std::string_view name) {
  std::optional<std::string> home = Home();
  if (!home) return std::nullopt;
  return path::Join({*home, ".vorlane", "scripts", name});
}

// Exact, case-sensitive comparison; a non-string value such as a number or null never matches.
bool IsText(const json& v, std::string_view text) {
  return v.is_string() && v.get_ref<const std::string&>() == text;
}

// The `hooks` object of a user-level file, or null when there is none.
const json* HooksOf(const std::optional<json>& doc) {
  if (!doc) return nullptr;
  auto it = doc->find("hooks");
  if (it == doc->end() || !it->is_object()) return nullptr;
  return &*it;
}

// A missing event yields a reference to one static null rather than a temporary, so the reference
// stays valid after the call. The array scanners reject null because it is not an array, so a
// missing event reads as no guard.
const json& Event(const json& hooks, const char* name) {
  static const json kNull;
  auto it = hooks.find(name);
  return it == hooks.end() ? kNull : *it;
}

// The commands that count as the user-level guard: its script path, then the
// current, older inline and older fail-closed commands of `sub`.
std::vector<std::string> AcceptedCommands(const std::string& script, std::string_view sub) {
  // Index 0 must stay the script path, because MatcherFileRuns lets only the later entries count
  // under the two-shell matcher.
  return {script, hookspec::guardExpectedLine(sub, hookspec::kShellFormTwoShell),
          hookspec::guardD2LegacyLine(sub, hookspec::kShellFormTwoShell),
          hookspec::guardD11LegacyLine(sub, hookspec::kShellFormTwoShell)};
}

// Matcher-entry harnesses: `event` under `matcher` runs one of the accepted
// commands; with `two_shell_matcher` the commands (not the script path) count
// under it as well.
bool MatcherFileRuns(std::initializer_list<std::string_view> file, const char* event,
                     std::string_view matcher, std::string_view two_shell_matcher,
                     std::optional<std::string> script, std::string_view sub) {
  // No script path means no home directory, so there is no file to read and the guard counts as
  // absent.
  if (!script) return false;
  std::optional<json> doc = readGlobalHookJSON(file);
  const json* hooks = HooksOf(doc);
  if (hooks == nullptr) return false;
  const json& ev = Event(*hooks, event);
  const std::vector<std::string> accepted = AcceptedCommands(*script, sub);
  // Example for .claude, with matchers Bash and Bash|PowerShell: the script path is looked for
  // under Bash only. A two-shell command such as guardExpectedLine(sub, 0) counts under either
  // matcher. For .codex and .gemini the second matcher is empty, so only the first is tried.
  for (size_t i = 0; i < accepted.size(); ++i) {
    if (hookArrayHasCommand(ev, matcher, accepted[i])) return true;
    if (i > 0 && !two_shell_matcher.empty() &&
        hookArrayHasCommand(ev, two_shell_matcher, accepted[i]))
      return true;
  }
  return false;
}

// Flat-array harnesses: an object of `event` has `key` naming one of the
// accepted commands.
bool FlatFileRuns(std::initializer_list<std::string_view> file, const char* event,
                  std::string_view key, bool require_type, std::optional<std::string> script,
                  std::string_view sub) {
  // A missing script path means no home directory. Unlike MatcherFileRuns, all four accepted
  // commands, script path included, count under the one event.
  if (!script) return false;
  std::optional<json> doc = readGlobalHookJSON(file);
  const json* hooks = HooksOf(doc);
  if (hooks == nullptr) return false;
  const json& ev = Event(*hooks, event);
  for (const std::string& cmd : AcceptedCommands(*script, sub))
    if (simpleArrayHasValue(ev, key, cmd, require_type)) return true;
  return false;
}

// Subcommand texts handed to the hookspec builders. The user-level credential check uses the
// --global text, so a project-level `credential` command does not count.
constexpr std::string_view kCredentialGlobal = "credential --global";
constexpr std::string_view kGitBranch = "git-branch";

}  // namespace

std::optional<std::string> globalCredentialGuardScriptPath() {
  return ScriptPath("vorlane-credential-guard.sh");
}

std::optional<std::string> globalGitBranchGuardScriptPath() {
  return ScriptPath("vorlane-git-branch-guard.sh");
}

// Each part is joined in turn onto the home directory, so {".codeium", "windsurf", "hooks.json"}
// reaches three levels down. A file holding only JSON null reads as an empty object, which then
// yields no `hooks` in HooksOf.
std::optional<json> readGlobalHookJSON(std::initializer_list<std::string_view> parts) {
  std::optional<std::string> home = Home();
  if (!home) return std::nullopt;
  std::string p = *home;
  for (std::string_view part : parts) p = path::Join(p, part);
  Result<std::string> text = fs::ReadRegularFile(p);
  if (!text.ok()) return std::nullopt;
  Result<json> doc = vorlane::json::Decode(*text);
  if (!doc.ok()) return std::nullopt;
  if (doc->is_null()) return json::object();
  if (!doc->is_object()) return std::nullopt;
  return std::move(doc).value();
}

std::string normalizeGuardPath(std::string_view command) {
  if (command.empty()) return std::string();
  std::string s(command);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Backslashes are rewritten only after a letter-colon-slash prefix. Elsewhere a backslash is an
  // ordinary byte, so 1:\a and \\server\share\x stay as written.
  if (s.size() >= 3 && letter(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/'))
    for (char& c : s)
      if (c == '\\') c = '/';
  std::string out;
  out.reserve(s.size());
  // Walks rune by rune; a slash is added only when the output does not already end in one,
  // collapsing runs such as // into one.
  for (size_t i = 0; i < s.size();) {
    text::Rune r = text::DecodeRune(s, i);
    // A lone invalid byte decodes as U+FFFD of size 1 and is written as the three-byte encoding,
    // so a\xff//b becomes a, U+FFFD, /b. A correctly encoded U+FFFD has size 3 and is copied
    // unchanged.
    if (r.value == 0xFFFD && r.size == 1) {
      out += "\xEF\xBF\xBD";
    } else if (s[i] == '/') {
      if (out.empty() || out.back() != '/') out += '/';
    } else {
      out.append(s, i, r.size);
    }
    i += r.size;
  }
  // The size check keeps a lone / intact, so / and // both give /, while /a/ gives /a.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// No other rewriting takes place: ~/x and /h/me/x differ, and a `bash ` prefix makes a command
// unequal to the bare script path.
bool samePathCommand(std::string_view a, std::string_view b) {
  return normalizeGuardPath(a) == normalizeGuardPath(b);
}

// The matcher must equal `matcher` as plain text, not as a pattern, so Bash|PowerShell does not
// answer a Bash query. A hook without type "command" is skipped even when its command matches.
bool hookArrayHasCommand(const json& event, std::string_view matcher, std::string_view command) {
  if (!event.is_array()) return false;
  for (const json& entry : event) {
    if (!entry.is_object()) continue;
    auto m = entry.find("matcher");
    if (m == entry.end() || !IsText(*m, matcher)) continue;
    auto hs = entry.find("hooks");
    if (hs == entry.end() || !hs->is_array()) continue;
    for (const json& hook : *hs) {
      if (!hook.is_object()) continue;
      auto type = hook.find("type");
      auto cmd = hook.find("command");
      if (type == hook.end() || !IsText(*type, "command")) continue;
      if (cmd == hook.end() || !cmd->is_string()) continue;
      if (samePathCommand(cmd->get_ref<const std::string&>(), command)) return true;
    }
  }
  return false;
}

// `key` names the member holding the command: "command" for the .cursor and .windsurf files,
// "bash" for .copilot. Other members of the object, such as show_output, are ignored.
bool simpleArrayHasValue(const json& array, std::string_view key, std::string_view command,
                         bool require_type) {
  if (!array.is_array()) return false;
  for (const json& e : array) {
    if (!e.is_object()) continue;
    auto v = e.find(std::string(key));
    if (v == e.end() || !v->is_string()) continue;
    if (require_type) {
      auto type = e.find("type");
      if (type == e.end() || !IsText(*type, "command")) continue;
    }
    if (samePathCommand(v->get_ref<const std::string&>(), command)) return true;
  }
  return false;
}

bool globalCredentialGuardInstalledClaude() {
  return MatcherFileRuns({".claude", "settings.json"}, "PreToolUse", "Bash", "Bash|PowerShell",
                         globalCredentialGuardScriptPath(), kCredentialGlobal);
}

bool globalGitBranchGuardInstalledClaude() {
  return MatcherFileRuns({".claude", "settings.json"}, "PreToolUse", "Bash", "Bash|PowerShell",
                         globalGitBranchGuardScriptPath(), kGitBranch);
}

bool globalCredentialGuardInstalledCodex() {
  return MatcherFileRuns({".codex", "hooks.json"}, "PreToolUse", "Bash", "",
                         globalCredentialGuardScriptPath(), kCredentialGlobal);
}

bool globalGitBranchGuardInstalledCodex() {
  return MatcherFileRuns({".codex", "hooks.json"}, "PreToolUse", "Bash", "",
                         globalGitBranchGuardScriptPath(), kGitBranch);
}

bool globalCredentialGuardInstalledGemini() {
  return MatcherFileRuns({".gemini", "settings.json"}, "BeforeTool", "run_shell_command", "",
                         globalCredentialGuardScriptPath(), kCredentialGlobal);
}

bool globalGitBranchGuardInstalledGemini() {
  return MatcherFileRuns({".gemini", "settings.json"}, "BeforeTool", "run_shell_command", "",
                         globalGitBranchGuardScriptPath(), kGitBranch);
}

// The .cursor check takes untyped objects; the .copilot check requires type "command" and reads
// its command from the `bash` member.
bool globalCredentialGuardInstalledCursor() {
  return FlatFileRuns({".cursor", "hooks.json"}, "beforeShellExecution", "command", false,
                      globalCredentialGuardScriptPath(), kCredentialGlobal);
}

bool globalGitBranchGuardInstalledCursor() {
  return FlatFileRuns({".cursor", "hooks.json"}, "beforeShellExecution", "command", false,
                      globalGitBranchGuardScriptPath(), kGitBranch);
}

bool globalCredentialGuardInstalledCopilot() {
  return FlatFileRuns({".copilot", "settings.json"}, "preToolUse", "bash", true,
                      globalCredentialGuardScriptPath(), kCredentialGlobal);
}

bool globalGitBranchGuardInstalledCopilot() {
  return FlatFileRuns({".copilot", "settings.json"}, "preToolUse", "bash", true,
                      globalGitBranchGuardScriptPath(), kGitBranch);
}

// Accepts only the single --global two-shell command, not the script path or older forms. That
// command must appear under both pre_run_command and pre_write_code; one event alone yields false.
bool globalCredentialGuardInstalledWindsurf() {
  std::optional<json> doc = readGlobalHookJSON({".codeium", "windsurf", "hooks.json"});
  const json* hooks = HooksOf(doc);
  if (hooks == nullptr) return false;
  const std::string cmd = hookspec::credentialGuardGlobalExpectedCmdWindsurf();
  return simpleArrayHasValue(Event(*hooks, "pre_run_command"), "command", cmd, false) &&
         simpleArrayHasValue(Event(*hooks, "pre_write_code"), "command", cmd, false);
}

// Only the file's size is checked: any non-empty file counts as the guard and its content is never
// parsed. A missing, unreadable or empty file counts as absent.
bool globalCredentialGuardInstalledKiro() {
  std::optional<std::string> home = Home();
  if (!home) return false;
  Result<fs::FileInfo> info =
      fs::Stat(path::Join({*home, ".kiro", "hooks", "vorlane-credential-guard.json"}));
  return info.ok() && info->size > 0;
}

}  // namespace vorlane::harness
