/*
 * Pins the exact guard command strings and script templates. It checks the byte lengths of each
 * command form per subcommand and shell form, and a few full strings. It checks which form
 * matchGuardHookForm reports for given commands, and the byte and per-line lengths of the three
 * script templates.
 */
#include "hookspec/forms.h"
#include "hookspec/scripts.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"

namespace vorlane::hookspec {
namespace {

TEST(GuardHookCommandForms, LengthsOfEveryForm) {
  struct Row {
    const char* sub;
    size_t current0, current1, d11_0, d2_0, d2_1;
  };
  // credential and git-branch are both 10 bytes, so their rows agree; credential --global is 9
  // bytes longer, so each of its lengths is 9 more. No POSIX older fail-closed length is listed
  // because that form equals the current one (34 or 43).
  for (const Row& r :
       {Row{"credential", 160, 34, 107, 44, 24}, Row{"credential --global", 169, 43, 116, 53, 33},
        Row{"git-branch", 160, 34, 107, 44, 24}}) {
    SCOPED_TRACE(r.sub);
    EXPECT_EQ(guardExpectedLine(r.sub, kShellFormTwoShell).size(), r.current0);
    EXPECT_EQ(guardExpectedLine(r.sub, kShellFormPosix).size(), r.current1);
    EXPECT_EQ(guardD11LegacyLine(r.sub, kShellFormTwoShell).size(), r.d11_0);
    EXPECT_EQ(guardD2LegacyLine(r.sub, kShellFormTwoShell).size(), r.d2_0);
    EXPECT_EQ(guardD2LegacyLine(r.sub, kShellFormPosix).size(), r.d2_1);
  }
  EXPECT_EQ(guardExpectedLine("credential", kShellFormTwoShell),
            "$LASTEXITCODE=2 2>${null-/dev/null}; vorlane guard credential; "
            "LASTEXITCODE=$((2*!!$?)); $LASTEXITCODE=2*!!$LASTEXITCODE 2>${null-/dev/null}; exit "
            "$LASTEXITCODE");
  EXPECT_EQ(guardD11LegacyLine("git-branch", kShellFormTwoShell),
            "$LASTEXITCODE=2 2>${null-/dev/null}; vorlane guard git-branch; "
            "LASTEXITCODE=$((2*!!$?)); exit $LASTEXITCODE");
  EXPECT_EQ(guardExpectedLine("credential --global", kShellFormPosix),
            "vorlane guard credential --global || exit 2");
  EXPECT_EQ(guardD2LegacyLine("credential", kShellFormTwoShell),
            "vorlane guard credential; exit $LASTEXITCODE");
  EXPECT_EQ(credentialGuardGlobalExpectedCmdWindsurf(),
            guardExpectedLine("credential --global", kShellFormTwoShell));
}

TEST(GuardHookCommandForms, AcceptanceDependsOnTheShellForm) {
  struct Row {
    std::string command;
    int form;
    GuardFormMatch want;
  };
  // The same command can be accepted under one shell form and rejected under the other, since each
  // set of forms is built for one shell form only.
  const std::vector<Row> rows = {
      {"vorlane guard credential || exit 2", kShellFormTwoShell, GuardFormMatch::kNone},
      {"vorlane guard credential || exit 2", kShellFormPosix, GuardFormMatch::kCurrent},
      {"vorlane guard credential", kShellFormPosix, GuardFormMatch::kD2Legacy},
      {"vorlane guard credential", kShellFormTwoShell, GuardFormMatch::kNone},
      {"vorlane guard credential; exit $LASTEXITCODE", kShellFormTwoShell,
       GuardFormMatch::kD2Legacy},
      {guardD11LegacyLine("credential", kShellFormTwoShell), kShellFormTwoShell,
       GuardFormMatch::kD11Legacy},
      {guardExpectedLine("credential", kShellFormTwoShell), kShellFormTwoShell,
       GuardFormMatch::kCurrent},
      // The home-directory command is not a project form.
      {"vorlane guard credential --global || exit 2", kShellFormPosix, GuardFormMatch::kNone},
      // No trimming: a trailing blank is another command.
      {"vorlane guard credential || exit 2 ", kShellFormPosix, GuardFormMatch::kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command + " / form " + std::to_string(r.form));
    EXPECT_EQ(matchGuardHookForm(r.command, "credential", r.form), r.want);
  }
}

// Splits on newlines and expects an empty last piece, which holds only when the text ends in a
// newline. That piece is then dropped so only real lines are measured; the check is an EXPECT, so
// the pop still runs after a failure.
std::vector<size_t> LineLengths(std::string_view s) {
  std::vector<size_t> out;
  std::vector<std::string> lines = text::Split(s, "\n");
  EXPECT_EQ(lines.back(), "");  // one final newline
  lines.pop_back();
  for (const std::string& l : lines) out.push_back(l.size());
  return out;
}

TEST(GuardScriptTemplates, ExactBytes) {
  EXPECT_EQ(credentialGuardScriptTemplate().size(), 603u);
  EXPECT_EQ(gitBranchGuardScriptTemplate().size(), 571u);
  EXPECT_EQ(globalCredentialGuardScriptTemplate().size(), 518u);
  // Line lengths plus one newline per line add up to the totals above. For the credential
  // template, 589 bytes of text and 14 newlines give 603.
  EXPECT_EQ(LineLengths(credentialGuardScriptTemplate()),
            (std::vector<size_t>{19, 88, 72, 17, 29, 45, 106, 8, 2, 47, 117, 8, 2, 29}));
  EXPECT_EQ(LineLengths(gitBranchGuardScriptTemplate()),
            (std::vector<size_t>{19, 88, 17, 45, 106, 8, 2, 47, 117, 8, 2, 70, 29}));
  EXPECT_EQ(LineLengths(globalCredentialGuardScriptTemplate()),
            (std::vector<size_t>{19, 97, 17, 45, 106, 8, 2, 47, 117, 8, 2, 38}));
  for (std::string_view t : {credentialGuardScriptTemplate(), gitBranchGuardScriptTemplate(),
                             globalCredentialGuardScriptTemplate()}) {
    // Each template must be valid UTF-8 with LF-only line ends.
    EXPECT_TRUE(text::ValidUTF8(t));
    EXPECT_EQ(t.find('\r'), std::string_view::npos);
  }
  // The git-branch template must forward any arguments to the guard as one --command string.
  EXPECT_NE(gitBranchGuardScriptTemplate().find(
                "if [ $# -gt 0 ]; then exec vorlane guard git-branch --command \"$*\"; fi\n"),
            std::string_view::npos);
}

}  // namespace
}  // namespace vorlane::hookspec
