/*
 * Lists the hook files the guard checks know, one entry per harness. The project-level table is
 * fixed, built once and returned by reference. The home-level table is built per call, and its
 * .kiro file depends on which guard script is meant.
 */
#include "hookspec/harnesses.h"

#include "hookspec/forms.h"

namespace vorlane::hookspec {

const std::vector<guardHookFile>& guardHookFiles() {
  // Every entry uses the two-shell form except the .kiro and .amazonq files, which take the POSIX
  // form.
  static const std::vector<guardHookFile> files = {
      {".claude/settings.json", "Claude Code", true, true, kShellFormTwoShell},
      {".codex/hooks.json", "Codex CLI", true, true, kShellFormTwoShell},
      {".gemini/settings.json", "Gemini CLI", true, true, kShellFormTwoShell},
      {".cursor/hooks.json", "Cursor", false, false, kShellFormTwoShell},
      {".github/hooks/vorlane-attention.json", "GitHub Copilot CLI", true, false,
       kShellFormTwoShell},
      {".kiro/hooks/vorlane-attention.json", "Kiro", true, false, kShellFormPosix},
      {".windsurf/hooks.json", "Windsurf", false, false, kShellFormTwoShell},
      {".amazonq/cli-agents/q_cli_default.json", "Amazon Q", false, false, kShellFormPosix},
  };
  return files;
}

std::vector<guardHookFile> guardGlobalHookFiles(std::string_view scriptMarker) {
  // Only the exact git-branch script marker picks the git-branch file; any other marker, including
  // the credential one or an empty text, gives the credential file.
  const char* kiro = scriptMarker == kGitBranchScriptMarker
                         ? ".kiro/hooks/vorlane-git-branch-guard.json"
                         : ".kiro/hooks/vorlane-credential-guard.json";
  // Unlike the project table, the .copilot settings file replaces the .github hooks file, there is
  // no .windsurf or .amazonq entry, and the fourth field is false throughout.
  return {
      {".claude/settings.json", "Claude Code", true, false, kShellFormTwoShell},
      {".codex/hooks.json", "Codex CLI", true, false, kShellFormTwoShell},
      {".gemini/settings.json", "Gemini CLI", true, false, kShellFormTwoShell},
      {".cursor/hooks.json", "Cursor", false, false, kShellFormTwoShell},
      {".copilot/settings.json", "GitHub Copilot CLI", true, false, kShellFormTwoShell},
      {kiro, "Kiro", true, false, kShellFormPosix},
  };
}

}  // namespace vorlane::hookspec
