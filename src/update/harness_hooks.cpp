// The guard hook entries of the harnesses' user-level hook files. Every file
// but Kiro's is shared with the user: it is read, older forms of the guard's
// command are rewritten, the current form is merged, and the whole document
// is written back in the system's JSON form (keys in byte order, two-space
// indentation) only when those bytes differ from the file's. A value the
// merge would have to throw away (`hooks` not an object, an event not an
// array) fails the target and leaves the file as it is.
#include <functional>
#include <nlohmann/json.hpp>

#include "base/path.h"
#include "harness/files.h"
#include "harness/hookjson.h"
#include "hookspec/forms.h"
#include "update/harness_targets.h"
#include "update/homecheck.h"

namespace vorlane::update {

namespace {

using nlohmann::json;

/// One guard as the home-directory hook files run it.
struct Guard {
  std::string_view sub;     ///< the `vorlane guard` words
  std::string_view script;  ///< the wrapper script under ~/.vorlane/scripts
};
// The guard words go to hookspec to build the command forms; the script names match the files the
// script targets write under ~/.vorlane/scripts.
constexpr Guard kCredential{"credential --global", "vorlane-credential-guard.sh"};
constexpr Guard kGitBranch{"git-branch", "vorlane-git-branch-guard.sh"};

/// The commands one member writes and rewrites.
struct Forms {
  std::string current;     ///< written
  std::string failClosed;  ///< older, rewritten
  std::string inlineForm;  ///< older, rewritten
  std::string script;      ///< older: the absolute path of the wrapper script
};

// The command forms come from hookspec in the two-shell form; the script form is built from this
// home directory, so a rewrite only matches a script path under the same home. For example, home
// "/home/u" with kGitBranch gives "/home/u/.vorlane/scripts/vorlane-git-branch-guard.sh".
Forms FormsFor(const Guard& g, const std::string& home) {
  hookspec::GuardHookCommandForms f =
      hookspec::guardHookCommandForms(g.sub, hookspec::kShellFormTwoShell);
  // d11Legacy fills failClosed and d2Legacy fills inlineForm.
  return {f.current, f.d11Legacy, f.d2Legacy, path::Join({home, ".vorlane", "scripts", g.script})};
}

/// A hook file shared with the user.
struct SharedHookFile {
  // The target id, repeated in every result RunSharedHookFile returns for this file.
  std::string_view id;
  std::string_view rel;      ///< under the home directory
  std::string_view display;  ///< "~/" + rel
  /// Rewrites older commands inside `hooks` (called only when it is an object).
  std::function<void(json& hooks)> rewrite;
  /// Merges the current entries into the document.
  std::function<Status(json& doc)> merge;
};

// Steps run in this order: refuse a linked path, read, decide missing, parse, rewrite older forms,
// merge, serialise, compare, write. An absent file is parsed from an empty text, so with
// InstallMissing the new file holds only what the merge adds.
TargetResult RunSharedHookFile(const SharedHookFile& f, const std::string& home,
                               const UpdateOptions& options) {
  const std::string target = path::Join(home, f.rel);
  if (auto refused = rejectHarnessSymlink(home, target, f.id, f.display)) return *refused;
  Result<std::optional<std::string>> read = harness::readIfExists(target);
  if (!read.ok()) return Res(f.id, kFailed, f.display, read.error().message);
  const bool exists = read->has_value();
  // An absent file without InstallMissing is reported missing and nothing further runs.
  if (!exists && !options.InstallMissing) return Res(f.id, kMissing, f.display);
  // An absent file in a dry run is reported updated without parsing or merging, so a merge failure
  // on a new file only shows in a real run.
  if (!exists && options.DryRun) return Res(f.id, kUpdated, f.display);

  const std::string old_text = exists ? **read : std::string();
  Result<json> parsed = harness::parseHookDocument(target, old_text);
  if (!parsed.ok()) return Res(f.id, kFailed, f.display, parsed.error().message);
  json doc = std::move(parsed).value();
  // Rewriting is skipped for a new file and when f.rewrite is null, as it is for Windsurf.
  if (exists && f.rewrite) {
    auto hooks = doc.find("hooks");
    // Only an object is handed to rewrite, as its contract requires; any other `hooks` value is
    // left for the merge to handle.
    if (hooks != doc.end() && hooks->is_object()) f.rewrite(*hooks);
  }
  // A failed merge leaves the file as it was, since nothing has been written yet; the message
  // names the full target path.
  if (Status s = f.merge(doc); !s.ok())
    return Res(f.id, kFailed, f.display, "cannot merge into " + target + ": " + s.error().message);
  std::string text = harness::marshalJSONNoEscape(doc);
  // The trailing newline is part of the compared bytes, so a file that matches except for a
  // missing final newline is written again.
  text += '\n';
  // Comparing serialised bytes rather than JSON values means a file with another key order or
  // indentation is rewritten once into the system's form, even when no entry changed.
  if (exists && text == old_text) return Res(f.id, kSkipped, f.display);
  // Only a file whose bytes would change reaches this point, so a dry run's updated here is exact.
  if (options.DryRun) return Res(f.id, kUpdated, f.display);
  // Parent directories are created only for a new file.
  if (Status s = WriteHomeFile(home, target, text, !exists); !s.ok())
    return Res(f.id, kFailed, f.display, s.error().message);
  return Res(f.id, kUpdated, f.display);
}

// --- Claude Code, Codex CLI, Gemini CLI: matcher entries with hook arrays ---

/// `command` under `matcher` in both events of the `hooks` object.
Status MergeMatcherEvents(json& doc, std::string_view pre, std::string_view post,
                          std::string_view matcher, std::string_view command) {
  // The pre event is merged before the post event. If the pre merge fails, the post event is left
  // alone; the document was already changed in memory but is never written.
  VORLANE_TRY(hooks, harness::hooksObject(doc));
  if (Status s = harness::mergeEventCommand(*hooks, pre, matcher, command); !s.ok()) return s;
  return harness::mergeEventCommand(*hooks, post, matcher, command);
}

/// mergeCredentialGuardClaudeHooks: Claude and Codex, PreToolUse and PostToolUse.
Status mergeCredentialGuardClaudeHooks(json& doc, std::string_view matcher,
                                       std::string_view command) {
  // Claude passes "Bash|PowerShell" as the matcher and Codex passes "Bash".
  return MergeMatcherEvents(doc, "PreToolUse", "PostToolUse", matcher, command);
}

/// mergeCredentialGuardGeminiHooks: BeforeTool and AfterTool under run_shell_command.
Status mergeCredentialGuardGeminiHooks(json& doc, std::string_view command) {
  return MergeMatcherEvents(doc, "BeforeTool", "AfterTool", "run_shell_command", command);
}

// Both Claude guard targets edit the same ~/.claude/settings.json, and each target reads, changes
// and writes it separately.
TargetResult ClaudeMember(std::string_view id, const Guard& g, const std::string& home,
                          const UpdateOptions& options) {
  const Forms f = FormsFor(g, home);
  constexpr std::string_view kShell = "Bash|PowerShell";
  SharedHookFile file{
      id, ".claude/settings.json", "~/.claude/settings.json",
      [&](json& hooks) {
        // Script-path commands are looked for only under "Bash". All command rewrites run before
        // the matcher move below, so an entry just rewritten to the current form is recognised
        // there as a guard entry.
        for (const char* event : {"PreToolUse", "PostToolUse"})
          harness::migrateHookCommand(hooks, event, "Bash", f.script, f.current);
        // The two older inline forms may sit under either matcher, so both matchers and both
        // events are searched.
        for (std::string_view m : {kShell, std::string_view("Bash")})
          for (const char* event : {"PreToolUse", "PostToolUse"})
            for (const std::string* old : {&f.failClosed, &f.inlineForm})
              harness::migrateHookCommand(hooks, event, m, *old, f.current);
        // A guard-only "Bash" entry moves to the matcher that also covers
        // PowerShell; from a mixed one the guard leaves, and the merge adds
        // it under the new matcher.
        for (const char* event : {"PreToolUse", "PostToolUse"})
          if (auto it = hooks.find(event); it != hooks.end())
            harness::migrateGuardHookMatcher(*it, "Bash", kShell, {f.current});
      },
      [&](json& doc) { return mergeCredentialGuardClaudeHooks(doc, kShell, f.current); }};
  // The lambdas capture f and kShell by reference, which holds because they are called only inside
  // RunSharedHookFile while both are alive.
  return RunSharedHookFile(file, home, options);
}

// Codex keeps the single "Bash" matcher, so all three older forms are rewritten in place under it
// and no matcher is moved.
TargetResult CodexMember(std::string_view id, const Guard& g, const std::string& home,
                         const UpdateOptions& options) {
  const Forms f = FormsFor(g, home);
  SharedHookFile file{
      id, ".codex/hooks.json", "~/.codex/hooks.json",
      [&](json& hooks) {
        for (const char* event : {"PreToolUse", "PostToolUse"})
          for (const std::string* old : {&f.script, &f.failClosed, &f.inlineForm})
            harness::migrateHookCommand(hooks, event, "Bash", *old, f.current);
      },
      [&](json& doc) { return mergeCredentialGuardClaudeHooks(doc, "Bash", f.current); }};
  return RunSharedHookFile(file, home, options);
}

// Gemini follows the same pattern as Codex, with its own event names and the run_shell_command
// matcher.
TargetResult GeminiMember(std::string_view id, const Guard& g, const std::string& home,
                          const UpdateOptions& options) {
  const Forms f = FormsFor(g, home);
  SharedHookFile file{id, ".gemini/settings.json", "~/.gemini/settings.json",
                      [&](json& hooks) {
                        for (const char* event : {"BeforeTool", "AfterTool"})
                          for (const std::string* old : {&f.script, &f.failClosed, &f.inlineForm})
                            harness::migrateHookCommand(hooks, event, "run_shell_command", *old,
                                                        f.current);
                      },
                      [&](json& doc) { return mergeCredentialGuardGeminiHooks(doc, f.current); }};
  return RunSharedHookFile(file, home, options);
}

// --- Cursor, Copilot, Windsurf: flat arrays of hook objects ---

/// mergeCredentialGuardCursorHooks: `version` 1 when absent, {command} in
/// beforeShellExecution and afterShellExecution.
Status mergeCredentialGuardCursorHooks(json& doc, const std::string& command) {
  // `version` is added only when absent; an existing value of any type is kept.
  if (!doc.contains("version")) doc["version"] = 1;
  VORLANE_TRY(hooks, harness::hooksObject(doc));
  // Each event gets a plain {command} object through mergeSimpleCommand, and the first event that
  // fails stops the merge.
  for (const char* event : {"beforeShellExecution", "afterShellExecution"})
    if (Status s = harness::mergeSimpleCommand(*hooks, event, command, json{{"command", command}});
        !s.ok())
      return s;
  return Status::Ok();
}

// Cursor's events hold flat arrays without matchers, so each event array that exists is passed to
// migrateCursorSimpleCommand once per older form.
TargetResult CursorMember(std::string_view id, const Guard& g, const std::string& home,
                          const UpdateOptions& options) {
  const Forms f = FormsFor(g, home);
  SharedHookFile file{id, ".cursor/hooks.json", "~/.cursor/hooks.json",
                      [&](json& hooks) {
                        for (const char* event : {"beforeShellExecution", "afterShellExecution"})
                          if (auto it = hooks.find(event); it != hooks.end())
                            for (const std::string* old : {&f.script, &f.inlineForm, &f.failClosed})
                              harness::migrateCursorSimpleCommand(*it, *old, f.current);
                      },
                      [&](json& doc) { return mergeCredentialGuardCursorHooks(doc, f.current); }};
  return RunSharedHookFile(file, home, options);
}

// Copilot's hook objects carry the command in `bash`.
bool BashIs(const json& e, std::string_view command) {
  // Non-objects, and objects without a string `bash`, never match, so stray values in the array
  // are passed over rather than failing.
  if (!e.is_object()) return false;
  auto it = e.find("bash");
  return it != e.end() && it->is_string() && it->get_ref<const std::string&>() == command;
}

/// mergeCredentialGuardCopilotHooks: the five-member guard object in
/// preToolUse and postToolUse unless an object there already runs it.
Status mergeCredentialGuardCopilotHooks(json& doc, const std::string& command) {
  VORLANE_TRY(hooks, harness::hooksObject(doc));
  for (const char* event : {"preToolUse", "postToolUse"}) {
    // arrayMember yields the event's array, given the dotted path as its third argument, for
    // example "hooks.preToolUse".
    VORLANE_TRY(array, harness::arrayMember(*hooks, event, std::string("hooks.") + event));
    bool present = false;
    // Any object whose `bash` equals the current command counts, whatever its other members, so an
    // entry with a user-changed cwd or timeout is kept as it is.
    for (const json& e : *array) present = present || BashIs(e, command);
    // Only when no such object exists is the full guard object appended at the end of the array.
    if (!present)
      array->push_back(json{{"type", "command"},
                            {"matcher", "bash"},
                            {"bash", command},
                            {"cwd", "."},
                            {"timeoutSec", 10}});
  }
  return Status::Ok();
}

// The rewrite changes only `bash` in a matching entry and keeps its other members; an event that
// is missing or not an array is skipped here and left to the merge.
TargetResult CopilotMember(std::string_view id, const Guard& g, const std::string& home,
                           const UpdateOptions& options) {
  const Forms f = FormsFor(g, home);
  SharedHookFile file{id, ".copilot/settings.json", "~/.copilot/settings.json",
                      [&](json& hooks) {
                        for (const char* event : {"preToolUse", "postToolUse"}) {
                          auto it = hooks.find(event);
                          if (it == hooks.end() || !it->is_array()) continue;
                          // Each entry is checked against the three older forms in turn; once one
                          // matches, the entry holds the current form and the later checks fail.
                          for (json& e : *it)
                            for (const std::string* old : {&f.script, &f.inlineForm, &f.failClosed})
                              if (BashIs(e, *old)) e["bash"] = f.current;
                        }
                      },
                      [&](json& doc) { return mergeCredentialGuardCopilotHooks(doc, f.current); }};
  return RunSharedHookFile(file, home, options);
}

// --- Kiro: one file per guard, the system's own, written whole ---

json KiroHook(std::string name, const char* trigger, const char* description,
              const std::string& command) {
  // Each Kiro hook uses the "shell" matcher and a command action; the name is moved into the
  // object.
  return json{{"name", std::move(name)},
              {"description", description},
              {"trigger", trigger},
              {"matcher", "shell"},
              {"action", {{"type", "command"}, {"command", command}}}};
}

// The Kiro files go through WholeFileTarget: an existing file whose bytes differ is replaced
// whole, so edits made in it are lost, and an absent file is missing unless InstallMissing is set.
TargetResult KiroMember(std::string_view id, std::string_view rel, std::string_view display,
                        const json& doc, const std::string& home, const UpdateOptions& options) {
  return WholeFileTarget(id, rel, display, harness::marshalJSONNoEscape(doc) + '\n', home,
                         options);
}

}  // namespace

// Each guard entry point pairs a fixed target id of the form "<harness>-<guard>-guard" with one
// guard.
TargetResult harnessCredentialGuardTargetClaude(const std::string& home, const UpdateOptions& o) {
  return ClaudeMember("claude-credential-guard", kCredential, home, o);
}
TargetResult harnessGitBranchGuardTargetClaude(const std::string& home, const UpdateOptions& o) {
  return ClaudeMember("claude-git-branch-guard", kGitBranch, home, o);
}
TargetResult harnessCredentialGuardTargetCodex(const std::string& home, const UpdateOptions& o) {
  return CodexMember("codex-credential-guard", kCredential, home, o);
}
TargetResult harnessGitBranchGuardTargetCodex(const std::string& home, const UpdateOptions& o) {
  return CodexMember("codex-git-branch-guard", kGitBranch, home, o);
}
TargetResult harnessCredentialGuardTargetGemini(const std::string& home, const UpdateOptions& o) {
  return GeminiMember("gemini-credential-guard", kCredential, home, o);
}
TargetResult harnessGitBranchGuardTargetGemini(const std::string& home, const UpdateOptions& o) {
  return GeminiMember("gemini-git-branch-guard", kGitBranch, home, o);
}
TargetResult harnessCredentialGuardTargetCursor(const std::string& home, const UpdateOptions& o) {
  return CursorMember("cursor-credential-guard", kCredential, home, o);
}
TargetResult harnessGitBranchGuardTargetCursor(const std::string& home, const UpdateOptions& o) {
  return CursorMember("cursor-git-branch-guard", kGitBranch, home, o);
}
TargetResult harnessCredentialGuardTargetCopilot(const std::string& home, const UpdateOptions& o) {
  return CopilotMember("copilot-credential-guard", kCredential, home, o);
}
TargetResult harnessGitBranchGuardTargetCopilot(const std::string& home, const UpdateOptions& o) {
  return CopilotMember("copilot-git-branch-guard", kGitBranch, home, o);
}

// Windsurf's command is hookspec's expected line in the two-shell form, not FormsFor's current
// form, and each entry also sets show_output.
TargetResult harnessCredentialGuardTargetWindsurf(const std::string& home, const UpdateOptions& o) {
  // Older commands are not rewritten here: they stay beside the current one.
  const std::string current =
      hookspec::guardExpectedLine(kCredential.sub, hookspec::kShellFormTwoShell);
  SharedHookFile file{
      "windsurf-credential-guard", ".codeium/windsurf/hooks.json", "~/.codeium/windsurf/hooks.json",
      nullptr, [&](json& doc) -> Status {
        VORLANE_TRY(hooks, harness::hooksObject(doc));
        // Both events get the same command, and the first event that fails stops the merge.
        for (const char* event : {"pre_run_command", "pre_write_code"})
          if (Status s = harness::mergeSimpleCommand(
                  *hooks, event, current, json{{"command", current}, {"show_output", true}});
              !s.ok())
            return s;
        return Status::Ok();
      }};
  return RunSharedHookFile(file, home, o);
}

TargetResult harnessCredentialGuardTargetKiro(const std::string& home, const UpdateOptions& o) {
  // Kiro's command uses the POSIX shell form, while every shared file uses the two-shell form.
  const std::string cmd = hookspec::guardExpectedLine(kCredential.sub, hookspec::kShellFormPosix);
  // Two hooks per file, one pre and one post, share one command; the key order in the written file
  // comes from marshalJSONNoEscape, not from this literal.
  json hooks = json::array(
      {KiroHook("vorlane-credential-guard-global-pre", "PreToolUse",
                "Blocks/warns on possible plaintext credential materialization before a shell "
                "command executes (global, all projects)",
                cmd),
       KiroHook("vorlane-credential-guard-global-post", "PostToolUse",
                "Warns on possible plaintext credential materialization after a shell command "
                "executes (global, all projects)",
                cmd)});
  // `version` is the string "v1" here, while Cursor's file gets the number 1.
  return KiroMember("kiro-credential-guard", ".kiro/hooks/vorlane-credential-guard.json",
                    "~/.kiro/hooks/vorlane-credential-guard.json",
                    json{{"hooks", std::move(hooks)}, {"version", "v1"}}, home, o);
}

// Mirrors the credential Kiro file with the git-branch guard's own names, descriptions and
// command.
TargetResult harnessGitBranchGuardTargetKiro(const std::string& home, const UpdateOptions& o) {
  const std::string cmd = hookspec::guardExpectedLine(kGitBranch.sub, hookspec::kShellFormPosix);
  json hooks = json::array(
      {KiroHook("vorlane-git-branch-guard-global-pre", "PreToolUse",
                "Blocks branch-creation git subcommands issued outside vorlane branch new "
                "(global, all vorlane projects)",
                cmd),
       KiroHook("vorlane-git-branch-guard-global-post", "PostToolUse",
                "Warns on branch-creation git subcommands issued outside vorlane branch new "
                "(global, all vorlane projects)",
                cmd)});
  return KiroMember("kiro-git-branch-guard", ".kiro/hooks/vorlane-git-branch-guard.json",
                    "~/.kiro/hooks/vorlane-git-branch-guard.json",
                    json{{"hooks", std::move(hooks)}, {"version", "v1"}}, home, o);
}

}  // namespace vorlane::update
