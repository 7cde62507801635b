// Cursor: `.cursor/hooks.json`, flat arrays of objects with a `command`.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/userguards.h"

namespace vorlane::harness {

namespace {

constexpr std::string_view kSignal = "scripts/vorlane-attention-signal.sh";
constexpr std::string_view kCleanup = "scripts/vorlane-attention-cleanup.sh";

nlohmann::json CommandEntry(std::string_view command) {
  return nlohmann::json{{"command", std::string(command)}};
}

// Edits the parsed document in place and returns the first failing merge's status, so the steps
// already taken stay in `doc` and the later ones are not made.
Status MergeCursor(nlohmann::json& doc) {
  // An existing version is kept as it is; only a document without one gets 1.
  if (!doc.contains("version")) doc["version"] = 1;
  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialCommand();
  const std::string& git = gitBranchCommand();

  // The attention entries are merged whether or not any global guard is installed; each script
  // path serves as both the key and the command.
  if (Status s = mergeSimpleCommand(hooks, "preToolUse", kSignal, CommandEntry(kSignal)); !s.ok())
    return s;
  if (Status s = mergeSimpleCommand(hooks, "postToolUse", kCleanup, CommandEntry(kCleanup));
      !s.ok())
    return s;
  // Older releases put the attention entries at the top level.
  removeKnownCommandFromLegacyTopLevelArray(doc, "preToolUse", kSignal);
  removeKnownCommandFromLegacyTopLevelArray(doc, "postToolUse", kCleanup);

  // Older forms of the credential guard command are rewritten to `cred` before any credential
  // merge runs. An event missing from `hooks` is skipped here rather than created.
  for (const char* event : {"beforeShellExecution", "afterShellExecution"}) {
    auto it = hooks.find(event);
    if (it == hooks.end()) continue;
    for (std::string_view old : {std::string_view("scripts/vorlane-credential-guard.sh"),
                                 std::string_view(credentialInlineCommand()),
                                 std::string_view(credentialFailClosedCommand())})
      migrateCursorSimpleCommand(*it, old, cred);
  }
  // With a global credential guard for Cursor, no project-level credential entry is merged, though
  // the rewrites above have already happened.
  if (!globalCredentialGuardInstalledCursor()) {
    for (const char* event : {"beforeShellExecution", "afterShellExecution"})
      if (Status s = mergeSimpleCommand(hooks, event, cred, CommandEntry(cred)); !s.ok()) return s;
    // Four matcher entries: Read and Write under each of preToolUse and postToolUse, with a
    // location string such as "hooks.preToolUse". `hooks[event]` creates the event when it is
    // absent, unlike the `find` above.
    for (const char* event : {"preToolUse", "postToolUse"})
      for (const char* matcher : {"Read", "Write"})
        if (Status s = mergeCursorGuardMatcherEntry(hooks[event], cred, matcher,
                                                    std::string("hooks.") + event);
            !s.ok())
          return s;
  }
  // The git branch guard lives only under beforeShellExecution; its older forms include one run
  // through `bash`, and they are rewritten before the merge below.
  if (auto it = hooks.find("beforeShellExecution"); it != hooks.end())
    for (std::string_view old : {std::string_view("scripts/vorlane-git-branch-guard.sh"),
                                 std::string_view("bash scripts/vorlane-git-branch-guard.sh"),
                                 std::string_view(gitBranchInlineCommand()),
                                 std::string_view(gitBranchFailClosedCommand())})
      migrateCursorSimpleCommand(*it, old, git);
  if (!globalGitBranchGuardInstalledCursor())
    if (Status s = mergeSimpleCommand(hooks, "beforeShellExecution", git, CommandEntry(git));
        !s.ok())
      return s;
  return Status::Ok();
}

}  // namespace

Status InjectCursorHooks(const std::string& dir) {
  return mergeHookFile(dir, ".cursor/hooks.json", MergeCursor);
}

}  // namespace vorlane::harness
