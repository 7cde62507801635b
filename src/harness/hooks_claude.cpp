// Claude Code: `.claude/settings.json`.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/userguards.h"

namespace vorlane::harness {

namespace {

constexpr std::string_view kSignal = "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-signal.sh";
constexpr std::string_view kCleanup = "$CLAUDE_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh";
constexpr std::string_view kShell = "Bash|PowerShell";

// Order matters: older command forms are rewritten first, guard-only Bash entries then move, and
// the current guards are merged last. migrateGuardHookMatcher and the merges recognise entries
// only by the exact current command text.
Status MergeClaude(nlohmann::json& doc) {
  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialCommand();
  const std::string& git = gitBranchCommand();

  // The relative script path becomes the $CLAUDE_PROJECT_DIR form, so an old entry is updated in
  // place instead of kept beside a new one.
  migrateHookCommand(hooks, "PreToolUse", "AskUserQuestion", "scripts/vorlane-attention-signal.sh",
                     kSignal);
  if (Status s = mergeEventCommand(hooks, "PreToolUse", "AskUserQuestion", kSignal); !s.ok())
    return s;

  for (const char* m : {"Bash", "Read", "Write|Edit"})
    for (const char* event : {"PreToolUse", "PostToolUse"}) {
      migrateHookCommand(hooks, event, m, "scripts/vorlane-credential-guard.sh", cred);
      migrateHookCommand(hooks, event, m, "$CLAUDE_PROJECT_DIR/scripts/vorlane-credential-guard.sh",
                         cred);
    }
  migrateHookCommand(hooks, "PreToolUse", "Bash",
                     "$CLAUDE_PROJECT_DIR/scripts/vorlane-git-branch-guard.sh", git);
  // The inline and fail-closed credential forms are rewritten under all four matchers and both
  // events: 4 × 2 × 2 = 16 calls.
  for (const char* m : {"Bash|PowerShell", "Bash", "Read", "Write|Edit"})
    for (const std::string* old : {&credentialInlineCommand(), &credentialFailClosedCommand()})
      for (const char* event : {"PreToolUse", "PostToolUse"})
        migrateHookCommand(hooks, event, m, *old, cred);
  for (const std::string* old : {&gitBranchInlineCommand(), &gitBranchFailClosedCommand()})
    for (const char* m : {"Bash|PowerShell", "Bash"})
      migrateHookCommand(hooks, "PreToolUse", m, *old, git);

  // Guard entries under the old shell matcher move to the one that also
  // covers PowerShell.
  if (auto it = hooks.find("PreToolUse"); it != hooks.end())
    migrateGuardHookMatcher(*it, "Bash", kShell, {git, cred});
  // After tools only the credential guard counts, since the branch guard is merged only before
  // tools.
  if (auto it = hooks.find("PostToolUse"); it != hooks.end())
    migrateGuardHookMatcher(*it, "Bash", kShell, {cred});

  // Read once and used for both events. When the user-level settings already run the credential
  // guard, no project entries are added, but existing ones are not removed here.
  const bool user_credential = globalCredentialGuardInstalledClaude();
  if (!user_credential)
    for (std::string_view m : {kShell, std::string_view("Read"), std::string_view("Write|Edit")})
      if (Status s = mergeEventCommand(hooks, "PreToolUse", m, cred); !s.ok()) return s;
  if (!globalGitBranchGuardInstalledClaude())
    if (Status s = mergeEventCommand(hooks, "PreToolUse", kShell, git); !s.ok()) return s;

  // Cleanup follows the same rewrite-then-merge pattern as the signal.
  migrateHookCommand(hooks, "PostToolUse", "AskUserQuestion",
                     "scripts/vorlane-attention-cleanup.sh", kCleanup);
  if (Status s = mergeEventCommand(hooks, "PostToolUse", "AskUserQuestion", kCleanup); !s.ok())
    return s;
  if (!user_credential)
    for (std::string_view m : {kShell, std::string_view("Read"), std::string_view("Write|Edit")})
      if (Status s = mergeEventCommand(hooks, "PostToolUse", m, cred); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace

Status InjectClaudeHooks(const std::string& dir) {
  return mergeHookFile(dir, ".claude/settings.json", MergeClaude);
}

}  // namespace vorlane::harness
