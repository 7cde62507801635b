#pragma once
// The exact command strings a guard hook entry may hold, and the markers by
// which the checks find them. The hook writers write these and the validator
// accepts only these.
#include <string>
#include <string_view>

namespace vorlane::hookspec {

/// How a harness runs a hook command: through a POSIX shell or PowerShell
/// (the command must mean the same in both), or through a POSIX shell only.
inline constexpr int kShellFormTwoShell = 0;
inline constexpr int kShellFormPosix = 1;

/// Markers by which the wiring checks find guard commands (plain substrings).
inline constexpr std::string_view kCredentialScriptMarker = "vorlane-credential-guard.sh";
inline constexpr std::string_view kGitBranchScriptMarker = "vorlane-git-branch-guard.sh";
inline constexpr std::string_view kCredentialSubcommandMarker = "vorlane guard credential";
inline constexpr std::string_view kGitBranchSubcommandMarker = "vorlane guard git-branch";

/// The current command for the guard subcommand text `sub` ("credential",
/// "credential --global" or "git-branch"): under shell form 0 the five-step
/// form that exits 2 under both shells unless the guard allowed, under shell
/// form 1 "vorlane guard <sub> || exit 2".
std::string guardExpectedLine(std::string_view sub, int shellForm);

/// The older fail-closed command: the two-shell form without its fourth step
/// (shell form 0); the current command under shell form 1.
std::string guardD11LegacyLine(std::string_view sub, int shellForm);

/// The older inline command: "vorlane guard <sub>; exit $LASTEXITCODE"
/// (shell form 0) or "vorlane guard <sub>" (shell form 1).
std::string guardD2LegacyLine(std::string_view sub, int shellForm);

/// The three accepted commands of one subcommand text and shell form.
struct GuardHookCommandForms {
  std::string current;    ///< guardExpectedLine
  std::string d11Legacy;  ///< guardD11LegacyLine
  std::string d2Legacy;   ///< guardD2LegacyLine
};

/// All three forms at once.
GuardHookCommandForms guardHookCommandForms(std::string_view sub, int shellForm);

/// Which accepted form a hook command is (exact comparison of the whole
/// command), tried in the order current, older fail-closed, older inline.
enum class GuardFormMatch { kCurrent, kD11Legacy, kD2Legacy, kNone };
GuardFormMatch matchGuardHookForm(std::string_view command, std::string_view sub, int shellForm);

/// The home-directory command the Windsurf exception looks for:
/// guardExpectedLine("credential --global", 0), 169 bytes.
std::string credentialGuardGlobalExpectedCmdWindsurf();

}  // namespace vorlane::hookspec
