// Gemini CLI: the `hooks` of `.gemini/settings.json`, the harness's general
// settings file.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/userguards.h"

namespace vorlane::harness {

namespace {

// The attention scripts are prefixed with $GEMINI_PROJECT_DIR; the rewrites below replace the bare
// relative paths with these forms.
constexpr std::string_view kSignal = "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-signal.sh";
constexpr std::string_view kCleanup = "$GEMINI_PROJECT_DIR/scripts/vorlane-attention-cleanup.sh";

Status MergeGemini(nlohmann::json& doc) {
  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialCommand();
  const std::string& git = gitBranchCommand();
  // One matcher entry can name several tools joined by `|`. The same three matchers drive the
  // rewrites and merges for the credential guard under both BeforeTool and AfterTool.
  const char* const tools[] = {"run_shell_command", "read_file|read_many_files",
                               "write_file|replace"};

  migrateHookCommand(hooks, "Notification", "ToolPermission",
                     "scripts/vorlane-attention-signal.sh", kSignal);
  // Only AfterTool carries the cleanup entry, with matcher "*", so only that event rewrites the
  // old cleanup path. Both events rewrite both old credential script paths for every matcher.
  for (const char* event : {"BeforeTool", "AfterTool"}) {
    if (std::string_view(event) == "AfterTool")
      migrateHookCommand(hooks, "AfterTool", "*", "scripts/vorlane-attention-cleanup.sh",
                         kCleanup);
    for (const char* m : tools) {
      migrateHookCommand(hooks, event, m, "scripts/vorlane-credential-guard.sh", cred);
      migrateHookCommand(hooks, event, m, "$GEMINI_PROJECT_DIR/scripts/vorlane-credential-guard.sh",
                         cred);
    }
  }
  // The attention signal is the Notification entry with matcher ToolPermission. Its old form was
  // rewritten at the top, before this merge.
  if (Status s = mergeEventCommand(hooks, "Notification", "ToolPermission", kSignal); !s.ok())
    return s;

  // Every older form is rewritten before the guards are merged (a merge
  // that ran first would end up beside a rewritten copy).
  for (const char* m : tools)
    for (const std::string* old : {&credentialInlineCommand(), &credentialFailClosedCommand()})
      for (const char* event : {"BeforeTool", "AfterTool"})
        migrateHookCommand(hooks, event, m, *old, cred);
  // The git branch guard exists only for BeforeTool with run_shell_command, so its older forms are
  // rewritten there alone.
  for (std::string_view old : {std::string_view(gitBranchInlineCommand()),
                               std::string_view(gitBranchFailClosedCommand()),
                               std::string_view("$GEMINI_PROJECT_DIR/scripts/vorlane-git-branch-guard.sh")})
    migrateHookCommand(hooks, "BeforeTool", "run_shell_command", old, git);
  // This is read once, so the BeforeTool and AfterTool credential merges follow the same answer.
  const bool user_credential = globalCredentialGuardInstalledGemini();
  if (!user_credential)
    for (const char* m : tools)
      if (Status s = mergeEventCommand(hooks, "BeforeTool", m, cred); !s.ok()) return s;
  if (!globalGitBranchGuardInstalledGemini())
    if (Status s = mergeEventCommand(hooks, "BeforeTool", "run_shell_command", git); !s.ok())
      return s;

  // The cleanup is merged whether or not any global guard exists. AfterTool therefore gets the
  // cleanup before its credential entries.
  if (Status s = mergeEventCommand(hooks, "AfterTool", "*", kCleanup); !s.ok()) return s;
  if (!user_credential)
    for (const char* m : tools)
      if (Status s = mergeEventCommand(hooks, "AfterTool", m, cred); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace

Status InjectGeminiHooks(const std::string& dir) {
  return mergeHookFile(dir, ".gemini/settings.json", MergeGemini);
}

}  // namespace vorlane::harness
