/*
 * Exercises slug derivation and content normalisation directly. It then drives the whole `skills
 * third-party install` command through ExecuteArgs in a temporary project. Stdin and the form
 * display are replaced so that the consent question can be answered from the test. The test first
 * records a quarantine entry and an approval bound to its checksum, because install needs both. It
 * then runs install with a refusal, with an acceptance, and with the trust flag.
 */
#include "commands/thirdparty.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/testutil.h"
#include "commands/lifecycle.h"
#include "commands/root.h"
#include "forms/run.h"
#include "thirdparty/provenance.h"
#include "thirdparty/quarantine.h"

namespace vorlane::commands {
namespace {

TEST(ThirdPartyCommands, SlugsDerivedFromTheURL) {
  // The expected slugs show the path's percent escapes being decoded and each disallowed character
  // becoming "-". "My%20Skill.MD" loses its extension regardless of case. The query is ignored and
  // "_" is kept. For a double extension only the last one is removed, so ".tar" stays. A trailing
  // slash uses the last non-empty element, and leading and trailing dashes are trimmed.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h/skills/My%20Skill.MD", "my-skill"},
      {"https://h/a/b/Review_Helper.md?[redacted]", "review_helper"},
      {"https://h/x/r%C3%A9sum%C3%A9.tar.gz", "r-sum-.tar"},
      {"https://h/x/--Plan--/", "plan"},
  };
  for (const auto& [url, want] : cases) {
    Result<std::string> slug = deriveSlug(url);
    ASSERT_TRUE(slug.ok()) << url << ": " << slug.error().message;
    EXPECT_EQ(*slug, want) << url;
  }
  // These URLs fail: no path, an element that is only an extension, no slash after the host, and a
  // 65-character name. The last one contrasts with the 64-character name accepted below.
  for (const std::string& url : std::vector<std::string>{"https://h/", "https://h/a/.md", "https://h",
                                                          "https://h/" + std::string(65, 'a') + ".md"}) {
    Result<std::string> slug = deriveSlug(url);
    ASSERT_FALSE(slug.ok()) << url;
    EXPECT_EQ(slug.error().message,
              "cannot derive a safe slug from URL \"" + url + "\"; pass --slug explicitly");
  }
  // A URL that does not parse gives the other message, with the parser's own error appended after
  // the colon.
  EXPECT_EQ(deriveSlug("https://h:x/a.md").error().message,
            "cannot derive slug from URL \"https://h:x/a.md\": parse \"https://h:x/a.md\": invalid "
            "port \":x\" after host");
  EXPECT_TRUE(deriveSlug("https://h/" + std::string(64, 'a') + ".md").ok());
  // Surrounding blanks, tabs and line feeds go, then exactly one line feed is added; even empty
  // content becomes "\n".
  EXPECT_EQ(NormalizeThirdPartyContent(" \n# x\n\n\t"), "# x\n");
  EXPECT_EQ(NormalizeThirdPartyContent(""), "\n");
}

// Consent on a terminal: the question, and what each answer does.
TEST(ThirdPartyCommands, OnATerminalInstallAsksForConsent) {
  testutil::TempDir t;
  testutil::ScopedEnv home("HOME", (t / "home").c_str());
  // The value "0" is enough, because the guardrail only checks that the variable is set.
  testutil::ScopedEnv session("VORLANE_ORCHESTRATOR_SESSION", "0");
  // Put back whatever happens.
  struct Restore {
    std::string cwd = std::filesystem::current_path().string();
    std::function<bool()> terminal = stdinIsTerminal;
    std::function<Status(forms::Form&)> form = forms::showForm;
    ~Restore() {
      stdinIsTerminal = terminal;
      forms::showForm = form;
      std::filesystem::current_path(cwd);
    }
  } restore;
  std::filesystem::current_path(t.dir);
  // Without a terminal the consent form would not be the path under test.
  stdinIsTerminal = [] { return true; };
  std::vector<forms::Field> asked;
  bool answer = false;
  // The field is copied into `asked` before the answer is written, so asked[0].yes holds the value
  // the form started with.
  forms::showForm = [&](forms::Form& form) -> Status {
    asked.push_back(form.groups.at(0).fields.at(0));
    form.groups[0].fields[0].yes = answer;
    return Status::Ok();
  };

  thirdparty::QuarantineEntry e =
      thirdparty::NewQuarantineEntry("https://h/s/tip.md", "# tip\n", {}, "skill", {});
  ASSERT_TRUE(thirdparty::WriteQuarantine(t.dir, e).ok());
  const std::string dest = ".claude/skills/thirdparty/tip.md";
  // The approval is bound to the entry's SHA-256, the same value passed to --checksum below.
  ASSERT_TRUE(thirdparty::UpsertProvenanceEntry(t.dir, dest, "https://h/s/tip.md", e.ChecksumSHA256,
                                                "", "", "reviewer", "", "project", false)
                  .ok());
  std::ostringstream out, err;
  const std::vector<std::string> args = {"skills", "third-party", "install", "--checksum",
                                         e.ChecksumSHA256, "--targets", "claude"};
  // A refusal exits with 1, prints only "install cancelled", and writes nothing at the
  // destination.
  EXPECT_EQ(ExecuteArgs(args, out, err), 1);
  EXPECT_EQ(err.str(), "Error: install cancelled\n");
  EXPECT_FALSE(std::filesystem::exists(t / dest));
  answer = true;
  // Accepting installs the quarantined text unchanged at the destination.
  EXPECT_EQ(ExecuteArgs(args, out, err), 0);
  EXPECT_EQ(t.Read(dest), "# tip\n");
  // One question per run: the refused run and the accepted run.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, forms::FieldKind::kConfirm);
  EXPECT_EQ(asked[0].title, "Install this third-party content at the destination(s) shown above?");
  EXPECT_FALSE(asked[0].yes);

  // The trust flag asks nothing.
  std::vector<std::string> trusted = args;
  trusted.push_back("--yes-i-trust-this-source");
  EXPECT_EQ(ExecuteArgs(trusted, out, err), 0);
  // Still two, so the run with the trust flag showed no form.
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace vorlane::commands
