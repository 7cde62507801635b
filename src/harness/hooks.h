#pragma once
// The hook wiring of the eight harnesses that run hooks: each writer brings
// its harness's project hook file up to date with the attention entries and
// the guard entries (left out when the user already runs that guard from
// the harness's user-level settings), and the table that pairs each writer
// with the marker that shows the harness is in use.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::harness {

/// `.claude/settings.json`: attention entries on AskUserQuestion, the
/// credential guard on shell, read and write tools before and after, the
/// git-branch guard before shell tools; older forms rewritten, guard-only
/// "Bash" entries moved to "Bash|PowerShell".
Status InjectClaudeHooks(const std::string& dir);

/// `.codex/hooks.json`: attention on PermissionRequest and after every
/// tool, the guards on the shell and patch tools.
Status InjectCodexHooks(const std::string& dir);

/// `.gemini/settings.json`: attention on the ToolPermission notification and
/// after every tool, the guards on the shell, read and write tools.
Status InjectGeminiHooks(const std::string& dir);

/// `.kiro/hooks/vorlane-attention.json`, regenerated whole.
Status InjectKiroHooks(const std::string& dir);

/// `.github/hooks/vorlane-attention.json`, regenerated whole.
Status InjectCopilotHooks(const std::string& dir);

/// `.cursor/hooks.json`: attention around every tool, the guards around
/// shell executions and file reads and writes.
Status InjectCursorHooks(const std::string& dir);

/// The Windsurf rules block, then `.windsurf/hooks.json` (guards only); the
/// older `.windsurf/hooks/vorlane-git-branch-guard.json` is removed.
Status InjectWindsurfHooks(const std::string& dir);

/// `.amazonq/cli-agents/q_cli_default.json`: the guards and a deny pattern
/// for raw git commands.
Status InjectAmazonQHooks(const std::string& dir);

/// One harness that takes hook entries.
struct HookInjector {
  std::string_view tool;
  std::function<Status(const std::string& dir)> inject;
  /// True when one of the harness's markers exists in the directory
  /// (symbolic links followed; a dangling one counts as absent).
  std::function<bool(const std::string& dir)> detect;
};

/// The eight harnesses, in a fixed order.
const std::vector<HookInjector>& hookInjectors();

/// Runs the writer of every harness detected in `dir`. Failures are gathered
/// into "partial: <tool>: <error>; …" and the other writers still run.
Status InjectHooksDetected(const std::string& dir);

/// Runs the writers of `tools`, in order, without detection; ids without a
/// writer are passed over. Failures as in InjectHooksDetected.
Status InjectHooksForTools(const std::vector<std::string>& tools, const std::string& dir);

}  // namespace vorlane::harness
