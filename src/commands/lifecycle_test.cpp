// The agents and skills commands run in this process, with the user at the
// terminal, the identity wizard and the harness writers replaced.
#include "commands/lifecycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/testutil.h"
#include "commands/root.h"
#include "forms/run.h"
#include "integrations/sha256.h"

namespace vorlane::commands {
namespace {

using testutil::TempDir;

// Runs the real command tree through ExecuteArgs inside a temporary directory that holds a project
// and a home. The working directory is moved into the project and HOME points at the home. SetUp
// saves each replaceable hook (the terminal check, the form display, the scope prompt, the
// identity wizard, and the rules and hooks writers). TearDown restores them, clears the legacy
// hash table and returns to the old working directory, so one test's replacements never reach the
// next. The replacement showForm records each form and answers it from answers_ by field key. A
// multi-select field takes the whole list and any other field takes the first entry. A field with
// no answer keeps its initial value.
class LifecycleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both directories must exist before the chdir below, which the fixture asserts succeeds.
    std::filesystem::create_directories(t_ / "proj");
    std::filesystem::create_directories(t_ / "home");
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    // Kept so that TearDown can return the process to where it started.
    old_cwd_ = buf;
    ASSERT_EQ(::chdir((t_ / "proj").c_str()), 0);
    // The originals are saved before the first replacement; tests may replace the hooks again, and
    // TearDown still restores these saved values.
    saved_terminal_ = stdinIsTerminal;
    saved_form_ = forms::showForm;
    saved_scope_ = installScopePrompt;
    saved_wizard_ = identityWizard;
    saved_rules_ = injectRulesForTool;
    saved_hooks_ = injectHooksForTools;
    // Starts as a terminal so that missing choices are asked; tests set it to false to run without
    // questions.
    stdinIsTerminal = [] { return true; };
    forms::showForm = [this](forms::Form& form) -> Status {
      // The form is copied before it is answered, so shown_ holds the fields as the command built
      // them, initial values included.
      shown_.push_back(form);
      for (forms::Group& g : form.groups)
        for (forms::Field& f : g.fields) {
          auto it = answers_.find(f.key);
          if (it == answers_.end()) continue;
          if (f.kind == forms::FieldKind::kMultiSelect)
            f.chosen = it->second;
          else
            f.value = it->second.at(0);
        }
      return Status::Ok();
    };
  }
  void TearDown() override {
    stdinIsTerminal = saved_terminal_;
    forms::showForm = saved_form_;
    installScopePrompt = saved_scope_;
    identityWizard = saved_wizard_;
    injectRulesForTool = saved_rules_;
    injectHooksForTools = saved_hooks_;
    // One test points this at a table local to the test body, so it must not outlive that test.
    integrations::legacyHashTable = nullptr;
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
  }

  int Run(const std::vector<std::string>& args) {
    // Both streams are emptied so each assertion sees the output of a single run only.
    out_.str("");
    err_.str("");
    return ExecuteArgs(args, out_, err_);
  }

  TempDir t_;
  // Declared after t_, so the temporary directory already exists when HOME is set to its home
  // folder.
  testutil::ScopedEnv home_{"HOME", (t_ / "home").c_str()};
  std::string old_cwd_;
  std::function<bool()> saved_terminal_;
  std::function<Status(forms::Form&)> saved_form_;
  std::function<Result<std::string>()> saved_scope_;
  decltype(identityWizard) saved_wizard_;
  decltype(injectRulesForTool) saved_rules_;
  decltype(injectHooksForTools) saved_hooks_;
  std::map<std::string, std::vector<std::string>> answers_;
  std::vector<forms::Form> shown_;
  std::ostringstream out_, err_;
};

TEST_F(LifecycleRun, OnATerminalTheMissingChoicesAreAsked) {
  answers_ = {{"scope", {"global"}},
              {"targets", {"kiro", "antigravity"}},
              {"items", {"plan"}},
              {"surface", {"cli"}}};
  // Neither --scope, --targets nor --items is given, so every one of these is asked.
  ASSERT_EQ(Run({"skills", "install"}), 0) << err_.str();
  // Three forms: the scope, the target and item selection, and one surface question; Antigravity
  // gets none because it has only one usable surface.
  ASSERT_EQ(shown_.size(), 3u);

  const forms::Field& scope = shown_[0].groups.at(0).fields.at(0);
  EXPECT_EQ(scope.kind, forms::FieldKind::kSelect);
  EXPECT_EQ(scope.title, "Onde instalar os artefatos?");
  ASSERT_EQ(scope.options.size(), 2u);
  EXPECT_EQ(scope.options[0].label, "Pasta do usuário (~/.claude) — vale para todos os projetos");
  EXPECT_EQ(scope.options[0].value, "global");
  EXPECT_EQ(scope.options[1].label, "Este projeto (.claude) — apenas neste repositório");
  EXPECT_EQ(scope.options[1].value, "project");
  EXPECT_EQ(scope.value, "global");  // preselected

  const forms::Group& selection = shown_[1].groups.at(0);
  ASSERT_EQ(selection.fields.size(), 2u);
  EXPECT_EQ(selection.fields[0].kind, forms::FieldKind::kMultiSelect);
  EXPECT_EQ(selection.fields[0].title, "Target CLIs");
  // These counts follow the loaded catalog: 10 targets and 17 skills.
  EXPECT_EQ(selection.fields[0].options.size(), 10u);
  EXPECT_EQ(selection.fields[0].options[3].label, "Google Antigravity");
  EXPECT_EQ(selection.fields[0].options[3].value, "antigravity");
  EXPECT_EQ(selection.fields[1].title, "Skills to manage");
  EXPECT_EQ(selection.fields[1].options.size(), 17u);
  // Nothing starts chosen because neither --targets nor --items was passed.
  EXPECT_TRUE(selection.fields[0].chosen.empty());
  EXPECT_TRUE(selection.fields[1].chosen.empty());

  // Kiro has two usable surfaces; Antigravity's second is legacy.
  const forms::Field& surface = shown_[2].groups.at(0).fields.at(0);
  EXPECT_EQ(surface.title, "Surface for Kiro");
  ASSERT_EQ(surface.options.size(), 2u);
  EXPECT_EQ(surface.options[0].label, "Kiro IDE");
  EXPECT_EQ(surface.options[1].value, "cli");

  // One artifact per chosen target; Kiro's path follows the "cli" surface given in answers_.
  EXPECT_EQ(
      out_.str(),
      "Destino (global):\n  ~/.kiro/skills/vorlane-plan/SKILL.md\n"
      "  ~/.gemini/config/skills/vorlane-plan/SKILL.md\ninstall complete: 2 skills artifact(s)\n");

  // Chosen nothing: refused.
  shown_.clear();
  answers_ = {{"targets", {}}};
  // Scope and the identity preset come from flags, so only the empty target selection is left for
  // the command to refuse.
  EXPECT_EQ(Run({"agents", "install", "--scope", "global", "--identity-preset", "none"}), 1);
  EXPECT_EQ(err_.str(), "Error: select at least one target CLI\n");
}

TEST_F(LifecycleRun, TheIdentityWizardRunsOnlyWhenItIsWanted) {
  int wizard_runs = 0;
  // Counts the runs and checks that the wizard receives the test's home directory.
  identityWizard = [&](const integrations::Catalog&, const std::string& home) {
    EXPECT_EQ(home, t_ / "home");
    ++wizard_runs;
    return Result<IdentityWizardResult>(IdentityWizardResult{});
  };
  const std::vector<std::string> args = {"agents",    "update", "--scope", "global",
                                         "--targets", "claude", "--items", "qa"};
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    return Run(all);
  };
  // No identity file exists yet, so a plain run starts the wizard.
  ASSERT_EQ(run({}), 0) << err_.str();  // no identity file yet
  EXPECT_EQ(wizard_runs, 1);
  // A given preset is saved instead, and the wizard is not run.
  ASSERT_EQ(run({"--identity-preset", "norse"}), 0) << err_.str();
  EXPECT_EQ(wizard_runs, 1);
  ASSERT_EQ(run({}), 0);  // the file exists now: it is named instead
  EXPECT_EQ(wizard_runs, 1);
  EXPECT_TRUE(out_.str().starts_with("identity: 12 custom agent(s)\n")) << out_.str();
  // --identity asks for the wizard even though the identity file now exists.
  ASSERT_EQ(run({"--identity"}), 0);
  EXPECT_EQ(wizard_runs, 2);
  stdinIsTerminal = [] { return false; };
  ASSERT_EQ(run({"--identity"}), 0);  // no terminal: no effect
  EXPECT_EQ(wizard_runs, 2);

  identityWizard = [](const integrations::Catalog&, const std::string&) {
    // A wizard error ends the command with exit code 1 and its message.
    return Result<IdentityWizardResult>(MakeError("user aborted"));
  };
  stdinIsTerminal = [] { return true; };
  EXPECT_EQ(run({"--identity"}), 1);
  EXPECT_EQ(err_.str(), "Error: user aborted\n");
  // No form is shown, because scope, targets and items all came from flags.
  EXPECT_TRUE(shown_.empty());
}

TEST_F(LifecycleRun, InstallWritesTheHarnessFilesOfItsTargetsIntoTheProject) {
  std::vector<std::string> calls;
  // Each writer records its call so the test can check the order and the arguments.
  injectRulesForTool = [&](const std::string& root, const std::string& target) {
    calls.push_back("rules " + target + " " + root);
    return Status::Ok();
  };
  injectHooksForTools = [&](const std::string& root, const std::vector<std::string>& targets) {
    calls.push_back("hooks " + std::to_string(targets.size()) + " " + root);
    // The hooks writer fails here, which should only be reported as a warning.
    return Status(MakeError("parsing .claude/settings.json: bad"));
  };
  stdinIsTerminal = [] { return false; };
  // Without a terminal, everything comes from the flags; the exit code stays 0 despite the hooks
  // error.
  ASSERT_EQ(Run({"skills", "install", "--scope", "global", "--targets", "claude,codex", "--items",
                 "plan"}),
            0);
  const std::string proj = t_ / "proj";
  // One rules call per target, in the order given, then a single hooks call with both targets.
  EXPECT_EQ(calls, (std::vector<std::string>{"rules claude " + proj, "rules codex " + proj,
                                             "hooks 2 " + proj}));
  EXPECT_TRUE(err_.str().ends_with("  ⚠ agent hooks: parsing .claude/settings.json: bad\n"));
  EXPECT_TRUE(out_.str().ends_with("install complete: 2 skills artifact(s)\n"));

  // Only install writes them; a failed rules block ends the command after
  // the artifacts are in place.
  calls.clear();
  ASSERT_EQ(
      Run({"skills", "update", "--scope", "global", "--targets", "claude", "--items", "plan"}), 0);
  // An update writes no harness files.
  EXPECT_TRUE(calls.empty());
  injectRulesForTool = [](const std::string&, const std::string&) {
    return Status(MakeError("permission denied"));
  };
  EXPECT_EQ(
      Run({"skills", "install", "--scope", "global", "--targets", "gemini", "--items", "plan"}), 1);
  EXPECT_TRUE(err_.str().ends_with("\nError: install gemini auxiliary rules: permission denied\n"));
  EXPECT_TRUE(std::filesystem::exists(t_ / "home/.gemini/skills/vorlane-plan/SKILL.md"));
}

// Files an earlier release wrote are adopted as they stand, skipped by a
// later install with a warning, and refreshed by update.
TEST_F(LifecycleRun, EarlierTemplatesAreOutdated) {
  stdinIsTerminal = [] { return false; };
  const std::string old_bytes = "---\nname: vorlane-plan\n---\nan earlier plan\n";
  // The entry pairs this artifact's key with the digest of old_bytes, so the file written below
  // matches an earlier release.
  integrations::LegacyHashTable table = {
      {integrations::legacyHashKey({"claude", "cli", "global", "skills", "plan", ""}),
       {"0000", integrations::sha256Hex(old_bytes)}}};
  // Points at a local; TearDown sets it back to null.
  integrations::legacyHashTable = &table;
  const std::string dest = t_ / "home/.claude/skills/vorlane-plan/SKILL.md";
  std::filesystem::create_directories(t_ / "home/.claude/skills/vorlane-plan");
  t_.Write("home/.claude/skills/vorlane-plan/SKILL.md", old_bytes);
  const std::vector<std::string> args = {"--scope", "global",  "--targets",
                                         "claude",  "--items", "plan"};
  auto run = [&](const char* op) {
    std::vector<std::string> all = {"skills", op};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all);
  };

  // The list reports the earlier file as outdated.
  ASSERT_EQ(run("list"), 0);
  EXPECT_NE(out_.str().find(" outdated      ~/.claude/skills/vorlane-plan/SKILL.md\n"),
            std::string::npos)
      << out_.str();
  // The first install adopts the file without rewriting it and records its catalog version as
  // legacy.
  ASSERT_EQ(run("install"), 0) << err_.str();
  EXPECT_EQ(t_.Read("home/.claude/skills/vorlane-plan/SKILL.md"), old_bytes);
  EXPECT_NE(
      t_.Read("home/.vorlane/integrations-manifest.json").find("\"catalog_version\": \"legacy\""),
      std::string::npos);
  // A second install skips the outdated file with a warning, yet still reports the artifact.
  ASSERT_EQ(run("install"), 0) << err_.str();
  EXPECT_TRUE(
      err_.str().ends_with("warning: skipping outdated artifact "
                           "~/.claude/skills/vorlane-plan/SKILL.md; run 'vorlane update "
                           "harness' to refresh it\n"))
      << err_.str();
  EXPECT_EQ(out_.str(),
            "Destino (global):\n  ~/.claude/skills/vorlane-plan/SKILL.md\n"
            "install complete: 1 skills artifact(s)\n");
  // Update rewrites the file and records the current catalog version.
  ASSERT_EQ(run("update"), 0) << err_.str();
  EXPECT_NE(t_.Read("home/.claude/skills/vorlane-plan/SKILL.md"), old_bytes);
  EXPECT_NE(
      t_.Read("home/.vorlane/integrations-manifest.json").find("\"catalog_version\": \"1.1.0\""),
      std::string::npos);
}

}  // namespace
}  // namespace vorlane::commands
