/*
 * Builds the exact hook command lines that wire a `vorlane guard <sub>` subcommand into a harness,
 * and holds the bash wrapper scripts. Each shell form has three accepted lines: the current one
 * and two older ones. matchGuardHookForm classifies an existing command by exact string equality,
 * trying the current line first. The script templates are returned as views of constants that live
 * as long as the program.
 */
#include "validator/guard_forms.h"

namespace vorlane::validator {

namespace {

// In POSIX sh, `$LASTEXITCODE=2` runs as a failing command whose error output goes to /dev/null,
// because `${null-/dev/null}` expands to its default. In PowerShell the same text assigns 2 and
// sends errors to the variable named `null-/dev/null`, which is unset, so they are discarded.
constexpr std::string_view kTwoShellPreset = "$LASTEXITCODE=2 2>${null-/dev/null}; vorlane guard ";
// The tail turns any non-zero guard status into 2 in both shells, so the hook exits only 0 or 2.
// In sh, a status of 1 gives 2*!!1 = 2 and a status of 0 gives 0. The PowerShell statement does
// the same to $LASTEXITCODE.
constexpr std::string_view kTwoShellTail =
    "; LASTEXITCODE=$((2*!!$?)); $LASTEXITCODE=2*!!$LASTEXITCODE 2>${null-/dev/null}; "
    "exit $LASTEXITCODE";
// The same tail without the PowerShell-side step, so under PowerShell the guard's own status
// reaches `exit` unchanged.
constexpr std::string_view kTwoShellD11Tail = "; LASTEXITCODE=$((2*!!$?)); exit $LASTEXITCODE";

// Sizes the buffer once, so the three appends never reallocate.
std::string Concat(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

// The script texts, byte for byte; "\xe2\x80\x94" is the em dash.
constexpr std::string_view kCredentialGuardScript =
    "#!/usr/bin/env bash\n"
    "# vorlane-credential-guard.sh \xe2\x80\x94 thin wrapper; delegates to `vorlane guard "
    "credential`.\n"
    "# Script is intentionally a no-op when executed outside the project root\n"
    "set -euo pipefail\n"
    "[ -f vorlane.yaml ] || exit 0\n"
    "if ! command -v vorlane >/dev/null 2>&1; then\n"
    "  echo \"vorlane-credential-guard: vorlane not found in PATH \xe2\x80\x94 install vorlane "
    "to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "if ! vorlane guard --help >/dev/null 2>&1; then\n"
    "  echo \"vorlane-credential-guard: vorlane guard subcommand unavailable \xe2\x80\x94 upgrade "
    "vorlane to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "exec vorlane guard credential\n";

// Unlike the project credential script, this one does not exit 0 outside a folder holding
// vorlane.yaml. Any arguments are joined with "$*" and passed as a single --command value.
constexpr std::string_view kGitBranchGuardScript =
    "#!/usr/bin/env bash\n"
    "# vorlane-git-branch-guard.sh \xe2\x80\x94 thin wrapper; delegates to `vorlane guard "
    "git-branch`.\n"
    "set -euo pipefail\n"
    "if ! command -v vorlane >/dev/null 2>&1; then\n"
    "  echo \"vorlane-git-branch-guard: vorlane not found in PATH \xe2\x80\x94 install vorlane "
    "to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "if ! vorlane guard --help >/dev/null 2>&1; then\n"
    "  echo \"vorlane-git-branch-guard: vorlane guard subcommand unavailable \xe2\x80\x94 upgrade "
    "vorlane to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "if [ $# -gt 0 ]; then exec vorlane guard git-branch --command \"$*\"; fi\n"
    "exec vorlane guard git-branch\n";

// Same checks as the project credential script but without the vorlane.yaml test, so it runs in
// any folder. Both checks still exit 2 when vorlane is missing or lacks `guard`.
constexpr std::string_view kGlobalCredentialGuardScript =
    "#!/usr/bin/env bash\n"
    "# vorlane-credential-guard.sh \xe2\x80\x94 thin wrapper; delegates to `vorlane guard "
    "credential --global`.\n"
    "set -euo pipefail\n"
    "if ! command -v vorlane >/dev/null 2>&1; then\n"
    "  echo \"vorlane-credential-guard: vorlane not found in PATH \xe2\x80\x94 install vorlane "
    "to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "if ! vorlane guard --help >/dev/null 2>&1; then\n"
    "  echo \"vorlane-credential-guard: vorlane guard subcommand unavailable \xe2\x80\x94 upgrade "
    "vorlane to enable this guard.\" >&2\n"
    "  exit 2\n"
    "fi\n"
    "exec vorlane guard credential --global\n";

}  // namespace

// For sub "credential" in a non-two-shell form, this yields "vorlane guard credential || exit 2".
std::string guardExpectedLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat(kTwoShellPreset, sub, kTwoShellTail);
  return Concat("vorlane guard ", sub, " || exit 2");
}

// Only the two-shell form differs from the current line. In every other form this returns the
// current line, so matchGuardHookForm reports kCurrent for it and never kD11Legacy.
std::string guardD11LegacyLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat(kTwoShellPreset, sub, kTwoShellD11Tail);
  return guardExpectedLine(sub, shellForm);
}

// The bare command carries no exit-status mapping; the two-shell variant only appends "; exit
// $LASTEXITCODE".
std::string guardD2LegacyLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat("vorlane guard ", sub, "; exit $LASTEXITCODE");
  return Concat("vorlane guard ", sub, "");
}

GuardHookCommandForms guardHookCommandForms(std::string_view sub, int shellForm) {
  return {guardExpectedLine(sub, shellForm), guardD11LegacyLine(sub, shellForm),
          guardD2LegacyLine(sub, shellForm)};
}

// Order matters where two forms are equal: the first equal form wins.
GuardFormMatch matchGuardHookForm(std::string_view command, std::string_view sub, int shellForm) {
  GuardHookCommandForms forms = guardHookCommandForms(sub, shellForm);
  if (command == forms.current) return GuardFormMatch::kCurrent;
  if (command == forms.d11Legacy) return GuardFormMatch::kD11Legacy;
  if (command == forms.d2Legacy) return GuardFormMatch::kD2Legacy;
  return GuardFormMatch::kNone;
}

// Always the two-shell form, with "credential --global" as the subcommand text.
std::string credentialGuardGlobalExpectedCmdWindsurf() {
  return guardExpectedLine("credential --global", kShellFormTwoShell);
}

std::string_view credentialGuardScriptTemplate() { return kCredentialGuardScript; }
std::string_view gitBranchGuardScriptTemplate() { return kGitBranchGuardScript; }
std::string_view globalCredentialGuardScriptTemplate() { return kGlobalCredentialGuardScript; }

}  // namespace vorlane::validator
