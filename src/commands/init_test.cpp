// `init` on a terminal, run in this process with the user's answers, the
// identity wizard and the scope question replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "base/process.h"
#include "base/runenv.h"
#include "base/testutil.h"
#include "commands/lifecycle.h"
#include "commands/root.h"
#include "forms/run.h"

namespace vorlane::commands {
namespace {

using testutil::TempDir;

// Runs init in a temporary "shop" directory as the working directory, with HOME pointing to a
// temporary "home", a fixed clock and time zone, and the questionnaire, scope prompt and identity
// wizard replaced. Every replaced global is saved in SetUp and restored in TearDown.
class InitOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(t_ / "shop");
    std::filesystem::create_directories(t_ / "home");
    char buf[4096];
    // The old working directory is kept so TearDown can return to it.
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    // init works on the working directory, so "shop" is where vorlane.yaml and the tool files
    // land.
    ASSERT_EQ(::chdir((t_ / "shop").c_str()), 0);
    // Saved before being replaced, so TearDown can put the real hooks back.
    saved_terminal_ = runenv::stdinIsTerminal;
    saved_now_ = runenv::now;
    saved_form_ = forms::showForm;
    saved_scope_ = installScopePrompt;
    saved_wizard_ = identityWizard;
    runenv::stdinIsTerminal = [] { return true; };
    // 2025-03-05 23:30 UTC is 20:30 on the fifth in São Paulo, which separates local from UTC
    // dates.
    runenv::now = [] { return testutil::UTCTime(2025, 3, 5, 23, 30); };
    // Fills each field whose key has an answer: a multi-select takes the whole list, a confirm is
    // yes only for "yes", and any other field takes the first entry. Unanswered fields keep their
    // starting value. With abort_ set, the form is recorded unchanged and fails.
    forms::showForm = [this](forms::Form& form) -> Status {
      if (abort_) {
        shown_.push_back(form);
        return MakeError("user aborted");
      }
      for (forms::Group& g : form.groups)
        for (forms::Field& f : g.fields) {
          auto it = answers_.find(f.key);
          if (it == answers_.end()) continue;
          if (f.kind == forms::FieldKind::kMultiSelect)
            f.chosen = it->second;
          else if (f.kind == forms::FieldKind::kConfirm)
            f.yes = it->second.at(0) == "yes";
          else
            f.value = it->second.at(0);
        }
      shown_.push_back(form);  // as the user left it
      return Status::Ok();
    };
    // Always answers "project" and counts the calls, so tests can tell whether the question was
    // asked.
    installScopePrompt = [this]() -> Result<std::string> {
      ++scope_questions_;
      return std::string("project");
    };
    // Records the home it was given and succeeds with an empty result.
    identityWizard = [this](const integrations::Catalog&, const std::string& home) {
      wizard_homes_.push_back(home);
      return Result<IdentityWizardResult>(IdentityWizardResult{});
    };
  }
  void TearDown() override {
    runenv::stdinIsTerminal = saved_terminal_;
    runenv::now = saved_now_;
    forms::showForm = saved_form_;
    installScopePrompt = saved_scope_;
    identityWizard = saved_wizard_;
    // Restored last, after the hooks. An ASSERT here stops only the rest of TearDown.
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
  }

  // Clears only the output streams and the recorded forms. Answers, counters and wizard calls
  // carry over between runs within one test.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    shown_.clear();
    // "init" is prepended, so callers pass only flags.
    args.insert(args.begin(), "init");
    return ExecuteArgs(args, out_, err_);
  }
  std::string Config() const { return t_.Read("shop/vorlane.yaml"); }
  /// The value of `key` in the written vorlane.yaml ("<none>" without the key).
  std::string Key(const std::string& key) const {
    const std::string text = "\n" + Config();
    size_t at = text.find("\n" + key + ": ");
    if (at == std::string::npos) return "<none>";
    // Skips the newline, the key and ": ". For example, in "\nci: none\n" the match is at 0, and 0
    // + 2 + 3 = 5 is where "none" starts.
    at += key.size() + 3;
    return text.substr(at, text.find('\n', at) - at);
  }
  /// The titles of the fields of every form shown, form by form.
  std::vector<std::vector<std::string>> Asked() const {
    // Collects each field's key rather than its title, one list per form shown, in order.
    std::vector<std::vector<std::string>> asked;
    for (const forms::Form& f : shown_) {
      asked.emplace_back();
      for (const forms::Group& g : f.groups)
        for (const forms::Field& field : g.fields) asked.back().push_back(field.key);
    }
    return asked;
  }

  TempDir t_;
  // Declared after t_, so the temporary directory exists when HOME is pointed into it.
  testutil::ScopedEnv home_{"HOME", (t_ / "home").c_str()};
  // Pins local time so generated dates and the lenient deadline do not depend on the machine.
  testutil::ScopedTZ tz_{"America/Sao_Paulo"};
  std::string old_cwd_;
  decltype(runenv::stdinIsTerminal) saved_terminal_;
  decltype(runenv::now) saved_now_;
  decltype(forms::showForm) saved_form_;
  decltype(installScopePrompt) saved_scope_;
  decltype(identityWizard) saved_wizard_;
  // The answer per field key; only multi-selects use more than the first entry.
  std::map<std::string, std::vector<std::string>> answers_;
  std::vector<forms::Form> shown_;
  bool abort_ = false;
  int scope_questions_ = 0;
  std::vector<std::string> wizard_homes_;
  std::ostringstream out_, err_;
};

// The tail expected after "init.success" when no tool was chosen: only "claude" is listed as a
// command to start.
const std::string kNextSteps =
    "\nPróximo passo — inicie com o guia de arquitetura:\n\n  claude\n\n"
    "  Execute /vorlane:architect no chat do seu assistente de IA.\n\n";

TEST_F(InitOnTerminal, AFullStackProjectIsAskedEveryQuestion) {
  // A real origin pointing at the public GitHub host: nothing is fetched.
  ASSERT_TRUE(process::Run({"git", "init", "-q"}).ok());
  ASSERT_TRUE(
      process::Run({"git", "remote", "add", "origin", "https://github.com/acme/shop.git"}).ok());
  answers_ = {{"projectName", {"Shop"}},      {"projectType", {"fullstack"}},
              {"frontendStack", {"angular"}}, {"pkgManager", {"pnpm"}},
              {"backendLang", {"go"}},        {"gitHooks", {"husky"}},
              {"ci", {"github-actions"}},     {"require_req_in_commit", {"yes"}},
              {"backendFramework", {"fiber"}}};
  ASSERT_EQ(Run({}), 0) << err_.str();

  using Keys = std::vector<std::vector<std::string>>;
  // Husky triggers the commit question and Go triggers the framework question, each as its own
  // form after the main one.
  EXPECT_EQ(Asked(), (Keys{{"projectName", "projectType", "frontendStack", "pkgManager",
                            "backendLang", "gitHooks", "ci", "forge", "aiTools"},
                           {"require_req_in_commit"},
                           {"backendFramework"}}));
  const forms::Form& main = shown_[0];
  ASSERT_EQ(main.groups.size(), 5u);
  const forms::Field& type = main.groups[0].fields[1];
  EXPECT_EQ(type.title, "Project type?");
  ASSERT_EQ(type.options.size(), 4u);
  EXPECT_EQ(type.options[3].label, "Governance only (no build stack)");
  EXPECT_EQ(type.options[3].value, "governance");
  // Group 3 is hooks, CI and forge; its third field is the forge select.
  const forms::Field& forge = main.groups[3].fields[2];
  EXPECT_EQ(forge.title, "Forge platform?");
  EXPECT_EQ(forge.options[0].label, "Auto-detect (omit key)");
  EXPECT_EQ(forge.options[4].label, "Azure DevOps");
  EXPECT_EQ(forge.value, "github");  // from origin
  const forms::Field& tools = main.groups[4].fields[0];
  EXPECT_EQ(tools.title, "Which AI assistants do you use?");
  EXPECT_EQ(tools.options.size(), 10u);
  EXPECT_EQ(tools.options[7].label, "Amazon Q Developer");
  // With no --ai-tools flag and no aiTools answer, nothing is chosen, which is also why no scope
  // question follows.
  EXPECT_TRUE(tools.chosen.empty());
  EXPECT_EQ(shown_[1].groups[0].fields[0].title,
            "Require REQ reference in commit messages for feat/fix branches?");
  EXPECT_EQ(shown_[1].groups[0].fields[0].kind, forms::FieldKind::kConfirm);
  const forms::Field& framework = shown_[2].groups[0].fields[0];
  EXPECT_EQ(framework.title, "Backend framework?");
  ASSERT_EQ(framework.options.size(), 4u);
  EXPECT_EQ(framework.options[3].label, "Standard library (net/http)");

  // No preset and no identity file, so the wizard ran once with the temporary home.
  EXPECT_EQ(wizard_homes_, std::vector<std::string>{t_ / "home"});
  EXPECT_EQ(scope_questions_, 0);  // no tool chosen
  EXPECT_EQ(Key("frontend"), "angular");
  EXPECT_EQ(Key("backend"), "go");
  EXPECT_EQ(Key("backend_framework"), "fiber");
  EXPECT_EQ(Key("pkg_manager"), "pnpm");
  EXPECT_EQ(Key("hooks"), "husky");
  EXPECT_EQ(Key("ci"), "github-actions");
  EXPECT_EQ(Key("require_req_in_commit"), "true");
  EXPECT_EQ(Key("forge"), "github");
  // Without --brownfield no governance mode is written.
  EXPECT_EQ(Key("governance_mode"), "<none>");
  // Local dates: 23:30 UTC is still the fifth in São Paulo.
  EXPECT_TRUE(Config().starts_with("# vorlane configuration\n# generated: 2025-03-05\n"));
  EXPECT_TRUE(out_.str().starts_with("  ✓ docs/adr\n"));
  EXPECT_TRUE(
      out_.str().ends_with("  ✓ CLAUDE.md\n\n✓ vorlane initialized — run 'vorlane "
                           "status' to see your governance state.\n" +
                           kNextSteps))
      << out_.str();
}

// One run per project type, checking which follow-up forms appear and which answers reach
// vorlane.yaml.
TEST_F(InitOnTerminal, TheProjectTypeDecidesWhichQuestionsCount) {
  const struct {
    std::string type, hooks;
    std::vector<std::vector<std::string>> asked;  // forms after the first
    std::string frontend, pkg, backend, framework, require;
  } cases[] = {
      {"governance", "none", {}, "", "", "", "", "false"},
      {"backend",
       "lefthook",
       {{"require_req_in_commit"}, {"backendFramework"}},
       "",
       "",
       "python",
       "django",
       "true"},
      {"frontend", "husky", {{"require_req_in_commit"}}, "vue", "yarn", "", "", "true"},
  };
  for (const auto& c : cases) {
    // Each case starts without the configuration the previous case wrote.
    std::filesystem::remove(t_ / "shop/vorlane.yaml");
    // Answers to hidden questions are offered too: they must not count.
    answers_ = {{"projectType", {c.type}},       {"frontendStack", {"vue"}},
                {"pkgManager", {"yarn"}},        {"backendLang", {"python"}},
                {"gitHooks", {c.hooks}},         {"require_req_in_commit", {"yes"}},
                {"backendFramework", {"django"}}};
    // "neutral" makes identity_known true, so no wizard runs in any case.
    ASSERT_EQ(Run({"--identity-preset", "neutral"}), 0) << err_.str();
    std::vector<std::vector<std::string>> later = Asked();
    later.erase(later.begin());
    EXPECT_EQ(later, c.asked) << c.type;
    // Index 1 is the front-end group and index 2 the back-end group; full-stack is not among the
    // cases.
    EXPECT_EQ(shown_[0].IsHidden(1), c.type != "frontend") << c.type;
    EXPECT_EQ(shown_[0].IsHidden(2), c.type != "backend") << c.type;
    // The temporary directory has no repository here, so the forge question starts on auto-detect.
    EXPECT_EQ(shown_[0].groups[3].fields[2].value, "") << c.type;  // no origin, no CI files
    EXPECT_EQ(Key("frontend"), c.frontend) << c.type;
    EXPECT_EQ(Key("pkg_manager"), c.pkg) << c.type;
    EXPECT_EQ(Key("backend"), c.backend) << c.type;
    EXPECT_EQ(Key("backend_framework"), c.framework) << c.type;
    EXPECT_EQ(Key("require_req_in_commit"), c.require) << c.type;
    EXPECT_EQ(Key("forge"), "<none>") << c.type;  // auto-detect writes no key
  }
  // "neutral" saves nothing and keeps the wizard away.
  EXPECT_TRUE(wizard_homes_.empty());
  EXPECT_FALSE(std::filesystem::exists(t_ / "home/.vorlane/identity.json"));
}

// Combines --forge, --ai-tools with an unknown name, --brownfield and a saving preset, then reruns
// with no flags.
TEST_F(InitOnTerminal, FlagsPresetTheQuestionsAndTheForgeFlagWins) {
  answers_ = {{"projectType", {"governance"}}, {"gitHooks", {"none"}}, {"forge", {"bitbucket"}}};
  ASSERT_EQ(Run({"--forge", "gitlab", "--ai-tools", "cursor,bogus", "--brownfield",
                 "--identity-preset", "norse"}),
            0)
      << err_.str();
  EXPECT_EQ(shown_[0].groups[3].fields[2].value, "bitbucket");  // the user's pick…
  EXPECT_EQ(Key("forge"), "gitlab");                            // …gives way to the flag
  // --ai-tools preselects what the list offers; the user kept it.
  EXPECT_EQ(shown_[0].groups[4].fields[0].chosen, std::vector<std::string>{"cursor"});
  EXPECT_TRUE(
      Config().ends_with("forge: gitlab\ngovernance_mode: lenient\nlenient_until: 2025-04-04\n"));
  EXPECT_TRUE(wizard_homes_.empty());
  // The "norse" preset writes an identity file, unlike "neutral".
  EXPECT_TRUE(std::filesystem::exists(t_ / "home/.vorlane/identity.json"));
  // The preselected "cursor" was kept, so the scope question was asked once.
  EXPECT_EQ(scope_questions_, 1);
  EXPECT_NE(out_.str().find("\n  ✓ cursor agents and skills\n\n✓ vorlane initialized"),
            std::string::npos);

  // An identity on file keeps the wizard away too.
  ASSERT_EQ(Run({}), 0) << err_.str();
  EXPECT_TRUE(wizard_homes_.empty());
}

// Two chosen tools installed in the scope the fake prompt returns ("project"), so files land under
// "shop".
TEST_F(InitOnTerminal, ChosenToolsAreInstalledWhereTheUserSays) {
  answers_ = {
      {"projectType", {"governance"}}, {"gitHooks", {"none"}}, {"aiTools", {"cursor", "gemini"}}};
  ASSERT_EQ(Run({"--identity-preset", "none"}), 0) << err_.str();
  EXPECT_EQ(scope_questions_, 1);
  const std::string out = out_.str();
  // Project-scope destinations print relative to the project.
  EXPECT_NE(out.find("\nDestino (project):\n  .cursor/agents/vorlane-architect.md\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(
      out.ends_with("  ✓ cursor agents and skills\n  ✓ gemini agents and skills\n\n"
                    "✓ vorlane initialized — run 'vorlane status' to see your governance "
                    "state.\n\nPróximo passo — inicie com o guia de arquitetura:\n\n"
                    "  claude\n  cursor .\n  gemini\n\n"
                    "  Execute /vorlane:architect no chat do seu assistente de IA.\n\n"))
      << out;
  EXPECT_TRUE(std::filesystem::exists(t_ / "shop/.cursor/agents/vorlane-architect.md"));
  EXPECT_TRUE(std::filesystem::exists(t_ / "shop/.cursor/rules/vorlane.mdc"));
  EXPECT_TRUE(std::filesystem::exists(t_ / "shop/GEMINI.md"));
}

// Both checks expect exit code 1, the error on err prefixed with "Error: ", and an empty "shop".
TEST_F(InitOnTerminal, AnAbortedQuestionnaireWritesNothing) {
  abort_ = true;
  // The first form fails, so nothing after it runs.
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(err_.str(), "Error: user aborted\n");
  EXPECT_TRUE(std::filesystem::is_empty(t_ / "shop"));

  // A failing wizard ends the run before the scaffold, too.
  abort_ = false;
  // The wizard runs because there is no preset and no identity file, and it fails after the main
  // form but before the scaffold.
  identityWizard = [](const integrations::Catalog&, const std::string&) {
    return Result<IdentityWizardResult>(MakeError("wizard aborted"));
  };
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(err_.str(), "Error: wizard aborted\n");
  EXPECT_TRUE(std::filesystem::is_empty(t_ / "shop"));
}

}  // namespace
}  // namespace vorlane::commands
