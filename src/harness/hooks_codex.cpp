// Codex CLI: `.codex/hooks.json`. Its hooks find the project through git
// rather than a variable of the harness.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/userguards.h"

namespace vorlane::harness {

namespace {

// Each quoted script path is built from the git top level, so it does not depend on the directory
// the hook runs in.
constexpr std::string_view kSignal =
    "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-signal.sh\"";
constexpr std::string_view kCleanup =
    "\"$(git rev-parse --show-toplevel)/scripts/vorlane-attention-cleanup.sh\"";
constexpr std::string_view kCredentialScript =
    "\"$(git rev-parse --show-toplevel)/scripts/vorlane-credential-guard.sh\"";
constexpr std::string_view kGitBranchScript =
    "\"$(git rev-parse --show-toplevel)/scripts/vorlane-git-branch-guard.sh\"";

// Unlike the Claude writer there is no matcher move: entries stay under the matcher they were
// written with.
Status MergeCodex(nlohmann::json& doc) {
  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialCommand();
  const std::string& git = gitBranchCommand();
  // Matchers for the credential guard; the branch guard goes only under Bash.
  const char* const tools[] = {"Bash", "apply_patch"};

  // Bare relative paths and the older git-quoted credential script become the current commands
  // under each matcher they were written to.
  migrateHookCommand(hooks, "PermissionRequest", ".*", "scripts/vorlane-attention-signal.sh",
                     kSignal);
  for (const char* m : tools) {
    migrateHookCommand(hooks, "PreToolUse", m, "scripts/vorlane-credential-guard.sh", cred);
    migrateHookCommand(hooks, "PreToolUse", m, kCredentialScript, cred);
  }
  migrateHookCommand(hooks, "PostToolUse", ".*", "scripts/vorlane-attention-cleanup.sh", kCleanup);
  for (const char* m : tools) {
    migrateHookCommand(hooks, "PostToolUse", m, "scripts/vorlane-credential-guard.sh", cred);
    migrateHookCommand(hooks, "PostToolUse", m, kCredentialScript, cred);
  }
  // The signal shares no command with the guard rewrites below, so merging it here does not
  // interact with them.
  if (Status s = mergeEventCommand(hooks, "PermissionRequest", ".*", kSignal); !s.ok()) return s;

  // Every older form is rewritten before the guards are merged: a merge
  // that ran first would add the current command beside the older one,
  // which the rewrite then turns into a second copy.
  migrateHookCommand(hooks, "PreToolUse", "Bash", kGitBranchScript, git);
  // Two tools by two older forms by two events: eight rewrites of the credential guard.
  for (const char* m : tools)
    for (const std::string* old : {&credentialInlineCommand(), &credentialFailClosedCommand()})
      for (const char* event : {"PreToolUse", "PostToolUse"})
        migrateHookCommand(hooks, event, m, *old, cred);
  migrateHookCommand(hooks, "PreToolUse", "Bash", gitBranchInlineCommand(), git);
  migrateHookCommand(hooks, "PreToolUse", "Bash", gitBranchFailClosedCommand(), git);

  // One check covers both events. When it reports the guard at user level, no project entries are
  // added, and existing ones are left as they are.
  const bool user_credential = globalCredentialGuardInstalledCodex();
  if (!user_credential)
    for (const char* m : tools)
      if (Status s = mergeEventCommand(hooks, "PreToolUse", m, cred); !s.ok()) return s;
  // The branch guard is merged only before Bash.
  if (!globalGitBranchGuardInstalledCodex())
    if (Status s = mergeEventCommand(hooks, "PreToolUse", "Bash", git); !s.ok()) return s;

  // Cleanup runs after every tool through the .* matcher, whatever the user-level guards.
  if (Status s = mergeEventCommand(hooks, "PostToolUse", ".*", kCleanup); !s.ok()) return s;
  if (!user_credential)
    for (const char* m : tools)
      if (Status s = mergeEventCommand(hooks, "PostToolUse", m, cred); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace

Status InjectCodexHooks(const std::string& dir) {
  return mergeHookFile(dir, ".codex/hooks.json", MergeCodex);
}

}  // namespace vorlane::harness
