/*
 * Builds the guard hook command strings by joining fixed prefixes and tails around a subcommand
 * text. It also classifies a hook command by exact comparison against the three forms for one
 * subcommand and shell form.
 */
#include "hookspec/forms.h"

namespace vorlane::hookspec {

namespace {

// Example: for "credential" (10 bytes), the preset and full tail add 150 bytes, giving the
// 160-byte current command the tests expect; with the D11 tail the total is 107.
constexpr std::string_view kTwoShellPreset = "$LASTEXITCODE=2 2>${null-/dev/null}; vorlane guard ";
constexpr std::string_view kTwoShellTail =
    "; LASTEXITCODE=$((2*!!$?)); $LASTEXITCODE=2*!!$LASTEXITCODE 2>${null-/dev/null}; "
    "exit $LASTEXITCODE";
constexpr std::string_view kTwoShellD11Tail = "; LASTEXITCODE=$((2*!!$?)); exit $LASTEXITCODE";

std::string Concat(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

}  // namespace

// Any shellForm other than kShellFormTwoShell takes the POSIX branch.
std::string guardExpectedLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat(kTwoShellPreset, sub, kTwoShellTail);
  return Concat("vorlane guard ", sub, " || exit 2");
}

std::string guardD11LegacyLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat(kTwoShellPreset, sub, kTwoShellD11Tail);
  // Under the POSIX form this equals the current command, so matchGuardHookForm reports such a
  // command as kCurrent, never kD11Legacy.
  return guardExpectedLine(sub, shellForm);
}

std::string guardD2LegacyLine(std::string_view sub, int shellForm) {
  if (shellForm == kShellFormTwoShell) return Concat("vorlane guard ", sub, "; exit $LASTEXITCODE");
  return Concat("vorlane guard ", sub, "");
}

GuardHookCommandForms guardHookCommandForms(std::string_view sub, int shellForm) {
  return {guardExpectedLine(sub, shellForm), guardD11LegacyLine(sub, shellForm),
          guardD2LegacyLine(sub, shellForm)};
}

// Each form is compared as whole bytes with no trimming, so a trailing blank gives kNone.
GuardFormMatch matchGuardHookForm(std::string_view command, std::string_view sub, int shellForm) {
  GuardHookCommandForms forms = guardHookCommandForms(sub, shellForm);
  if (command == forms.current) return GuardFormMatch::kCurrent;
  if (command == forms.d11Legacy) return GuardFormMatch::kD11Legacy;
  if (command == forms.d2Legacy) return GuardFormMatch::kD2Legacy;
  return GuardFormMatch::kNone;
}

std::string credentialGuardGlobalExpectedCmdWindsurf() {
  return guardExpectedLine("credential --global", kShellFormTwoShell);
}

}  // namespace vorlane::hookspec
