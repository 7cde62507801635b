/*
 * Builds each guard command line once, on first use, from hookspec's command forms, and keeps it
 * in a function-local static. Callers therefore get a reference that stays valid for the rest of
 * the program. The current forms come from guardExpectedLine, and the older forms that hook
 * writers rewrite come from guardD2LegacyLine and guardD11LegacyLine.
 */
#include "harness/guard_commands.h"

#include "hookspec/forms.h"

namespace vorlane::harness {

namespace hs = hookspec;

const std::string& credentialCommand() {
  static const std::string s = hs::guardExpectedLine("credential", hs::kShellFormTwoShell);
  return s;
}

const std::string& gitBranchCommand() {
  static const std::string s = hs::guardExpectedLine("git-branch", hs::kShellFormTwoShell);
  return s;
}

// The same guard names in the POSIX form instead of the two-shell form.
const std::string& credentialPosixCommand() {
  static const std::string s = hs::guardExpectedLine("credential", hs::kShellFormPosix);
  return s;
}

const std::string& gitBranchPosixCommand() {
  static const std::string s = hs::guardExpectedLine("git-branch", hs::kShellFormPosix);
  return s;
}

const std::string& credentialInlineCommand() {
  static const std::string s = hs::guardD2LegacyLine("credential", hs::kShellFormTwoShell);
  return s;
}

const std::string& credentialFailClosedCommand() {
  static const std::string s = hs::guardD11LegacyLine("credential", hs::kShellFormTwoShell);
  return s;
}

const std::string& gitBranchInlineCommand() {
  static const std::string s = hs::guardD2LegacyLine("git-branch", hs::kShellFormTwoShell);
  return s;
}

const std::string& gitBranchFailClosedCommand() {
  static const std::string s = hs::guardD11LegacyLine("git-branch", hs::kShellFormTwoShell);
  return s;
}

}  // namespace vorlane::harness
