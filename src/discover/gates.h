#pragma once
// The governance gates discovery installs in an existing project: the
// validate script, a pre-commit hook through the project's hook manager
// (installing husky or lefthook where it has none), the GitHub Actions
// validate workflow, then, as best effort, the attention and guard scripts
// and the agent hook entries. Every write passes the path guard; files the
// user owns (hook files, lefthook config) are only appended to, or for an
// insertion replaced whole through a temporary file keeping their mode.
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "discover/scan.h"

namespace vorlane::discover {

/// The line appended to .husky/pre-commit.
inline constexpr std::string_view kHuskyHookLine = "\nscripts/vorlane-validate.sh\n";

/// The block appended to an existing lefthook file; a new lefthook.yml is the
/// block without its first line feed.
inline constexpr std::string_view kLefthookBlock =
    "\n"
    "pre-commit:\n"
    "  commands:\n"
    "    vorlane-validate:\n"
    "      run: scripts/vorlane-validate.sh\n";

/// The validate script, the hook (by `result.Hooks`), the workflow (when
/// `result.CI` is "github-actions") — the first failure of these ends it —
/// then the attention and guard scripts and the agent hook entries, whose
/// failures are only printed as warnings on `out`.
Status InstallGates(const std::string& dir, std::ostream& out, const ScanResult& result);

// The steps below write beneath `root`, the project directory `dir` with
// its links resolved (InstallGates resolves it once); the installers run in
// `dir`.

/// Writes the validate script (created 0755; an existing one is replaced
/// and keeps its mode).
Status writeValidateScript(const std::string& root);

/// The pre-commit hook by hook manager: "husky" appends the hook line,
/// "lefthook" adds the entry to lefthook.yml (or .lefthook.yml) unless it
/// mentions vorlane; anything else installs husky (a package.json, or node
/// on PATH) or lefthook.
Status installHook(const std::string& hooks, const std::string& dir, const std::string& root,
                   std::ostream& out);

/// Creates lefthook.yml or adds the entry to it, then runs `lefthook install`
/// when lefthook is on PATH.
Status installLefthook(const std::string& dir, const std::string& root, std::ostream& out);

/// `npm install --save-dev husky`, `npx husky init`, then the hook line.
Status installHusky(const std::string& dir, const std::string& root, std::ostream& out);

/// `npx husky init` (no package.json), then the hook line.
Status installHuskyNPX(const std::string& dir, const std::string& root, std::ostream& out);

/// .github/workflows/vorlane-validate.yml when nothing is at its place and
/// no vorlane-gate.yml (a regular one) already runs the gate.
Status writeCIWorkflow(const std::string& root, std::ostream& out);

}  // namespace vorlane::discover
