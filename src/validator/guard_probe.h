#pragma once
// Whether the `vorlane` a harness's shell finds can run the guards at all:
// a correctly written hook still fails open when it cannot. The outside
// world (the host system, the executable search, child processes) is reached
// through replaceable values that tests stand in for.
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/runenv.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// The operating system the program runs on (the run's): "windows" turns
/// the PowerShell and Git Bash probes on and the execute-permission test of
/// the wiring checks off.
inline auto& hostOS = runenv::hostOS;

/// The executable search for a name (default: PATH, absolute entries only).
extern std::function<Result<std::string>(std::string_view name)> guardLookPath;

/// Runs `<path> guard --help` (5-second limit, no input, output discarded);
/// an error when it cannot start, exits non-zero or runs out of time.
extern std::function<Status(const std::string& path)> guardRunHelp;

/// The Git Bash that Claude Code uses on Windows, or "" when none is found.
extern std::function<std::string()> guardFindGitBash;

/// What `<bash> -lc "command -v vorlane"` printed: its last non-blank line
/// (trimmed, may be empty), and whether the shell ran at all.
struct GitBashLookup {
  std::string line;
  bool ran = false;
};
extern std::function<GitBashLookup(const std::string& bash)> guardGitBashLookup;

/// The first `vorlane.ps1`, `.exe`, `.cmd` or `.bat` along PATH (suffixes
/// tried in that order within each entry), or "".
extern std::function<std::string()> guardFindVorlaneOnPath;

/// PowerShell's effective execution policy (trimmed), or "" on any failure.
extern std::function<std::string()> guardExecutionPolicy;

/// The executable probe a wiring check runs once after finding a guard entry:
/// M1 when `vorlane` is not on PATH, M2 when its `guard --help` fails; on
/// Windows with a two-shell entry also the PowerShell policy and Git Bash
/// probes. None or one message.
Findings guardBinaryProbeOnce(bool twoShellFound);

/// M3 when `vorlane` resolves to a .ps1 launcher under the Restricted policy.
Findings guardCheckPS1RestrictedPolicy();

/// M4 when the Git Bash login shell finds no `vorlane`; M5 when it finds a
/// different one (than `resolved`) that lacks the guard subcommand.
Findings guardGitBashBinaryProbe(const std::string& resolved);

/// "/c/Users/x" → "C:\Users\x" (a slash, an ASCII letter, a slash, more);
/// any other path unchanged.
std::string guardPosixToWindowsPath(std::string_view p);

/// `p` without a final ".exe" (compared ignoring case).
std::string guardStripExe(std::string_view p);

}  // namespace vorlane::validator
