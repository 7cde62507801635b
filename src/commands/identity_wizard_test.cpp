/*
 * Tests the identity wizard by swapping forms::showForm for a scripted user. Each queued Answer
 * fills one shown form, sets its confirm fields, or aborts it. The fixture records every form both
 * before and after it is filled. The cases cover a neutral choice ending at once, a preset
 * confirmed and saved with an aligned summary and owner-only file mode, a "no" restarting from
 * empty answers, per-field validation and custom names, and failures that end without writing.
 */
#include "commands/identity_wizard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <sstream>

#include "base/testutil.h"
#include "base/text.h"
#include "forms/run.h"
#include "identity/presets.h"
#include "integrations/catalog.h"

namespace vorlane::commands {
namespace {

using testutil::TempDir;

// The user: one entry per form shown, filling fields by key (a "yes" for
// a confirmation) or failing the form.
struct Answer {
  // Field values by key, copied into the matching fields.
  std::map<std::string, std::string> values;
  // Copied into the yes flag of every confirm field in the form.
  bool confirm = false;
  // When set, the fake returns the aborted error without filling the form.
  bool abort = false;
};

class IdentityWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real form function is saved here and restored in TearDown, so the fake does not leak
    // into other tests.
    saved_form_ = forms::showForm;
    forms::showForm = [this](forms::Form& form) -> Status {
      // initial_ records every form, aborted ones included; shown_ only gets forms that were
      // filled.
      initial_.push_back(form);
      // Running out of answers is an error, so a wizard that shows an extra form fails the test.
      if (answers_.empty()) return MakeError("unexpected form");
      Answer a = answers_.front();
      answers_.pop_front();
      if (a.abort) return forms::AbortedError();
      for (forms::Group& g : form.groups)
        for (forms::Field& f : g.fields) {
          if (f.kind == forms::FieldKind::kConfirm) f.yes = a.confirm;
          if (auto it = a.values.find(f.key); it != a.values.end()) f.value = it->second;
        }
      shown_.push_back(form);
      return Status::Ok();
    };
  }
  void TearDown() override { forms::showForm = saved_form_; }

  Result<IdentityWizardResult> Run() {
    // Cleared so each Run sees only its own summary output.
    out_.str("");
    return runIdentityWizard(*catalog_, home_.dir, out_);
  }

  TempDir home_;
  // Loaded per fixture; each test asserts it loaded before using it.
  Result<integrations::Catalog> catalog_ = integrations::LoadCatalog();
  std::function<Status(forms::Form&)> saved_form_;
  std::deque<Answer> answers_;
  std::vector<forms::Form> initial_;  // each form as it was shown
  std::vector<forms::Form> shown_;    // and as the user left it
  std::ostringstream out_;
};

TEST_F(IdentityWizardTest, NeutralNamesEndAtOnceWithoutAnIdentity) {
  ASSERT_TRUE(catalog_.ok());
  // One Answer holding a single map entry: the menu set to neutral.
  answers_ = {{{{"identity.preset", "neutral"}}}};
  Result<IdentityWizardResult> r = Run();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_FALSE(r->saved);
  EXPECT_TRUE(r->identity.Agents.empty());
  ASSERT_EQ(shown_.size(), 1u);
  const forms::Form& form = shown_[0];
  // The groups are the menu, the custom names and the nickname.
  ASSERT_EQ(form.groups.size(), 3u);
  const forms::Field& menu = form.groups[0].fields.at(0);
  EXPECT_EQ(menu.kind, forms::FieldKind::kSelect);
  EXPECT_EQ(menu.title, "How would you like to name your agents?");
  ASSERT_EQ(menu.options.size(), 12u);
  EXPECT_EQ(menu.options[0].label, "Panteão grego (Zeus, Apolo, Afrodite...)");
  EXPECT_EQ(menu.options[10].value, "custom");
  EXPECT_EQ(menu.options[11].label, "Nomes neutros (padrão)");
  // With neutral chosen neither the names nor the nickname are asked.
  EXPECT_TRUE(form.IsHidden(1));
  EXPECT_TRUE(form.IsHidden(2));
  // The neutral path prints no summary and writes no file.
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(identity::identityFileExists(home_.dir));
}

TEST_F(IdentityWizardTest, APresetIsSummarisedConfirmedAndSaved) {
  ASSERT_TRUE(catalog_.ok());
  // The first Answer fills the menu and the nickname; the second answers the confirmation with
  // yes.
  answers_ = {{{{"identity.preset", "greek"}, {"identity.nickname", "Bia"}}}, {{}, true}};
  Result<IdentityWizardResult> r = Run();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE(r->saved);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(shown_[0].IsHidden(1));   // the names come from the preset
  EXPECT_FALSE(shown_[0].IsHidden(2));  // the nickname is asked
  EXPECT_EQ(shown_[0].groups[2].fields.at(0).title, "What should we call you? (optional)");
  const forms::Field& confirm = shown_[1].groups.at(0).fields.at(0);
  EXPECT_EQ(confirm.kind, forms::FieldKind::kConfirm);
  EXPECT_EQ(confirm.title, "Confirm?");
  EXPECT_FALSE(initial_[1].groups.at(0).fields.at(0).yes);  // starts on "no"

  // Every row padded to the longest description (or the nickname label).
  const std::string summary = out_.str();
  std::vector<std::string> lines;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The 16 lines are: a blank line, the header, twelve role rows, the nickname row and a final
  // blank line.
  ASSERT_EQ(lines.size(), 16u) << summary;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "── Confirmation ──────────────────────────────");
  EXPECT_EQ(lines[15], "");
  Result<identity::IdentityConfig> greek = identity::Preset("greek");
  size_t arrow = std::string::npos;
  for (size_t i = 0; i < 12; ++i) {
    const std::string role = identity::KnownAgentIDs()[i];
    const std::string& line = lines[2 + i];
    EXPECT_TRUE(line.starts_with("  " + catalog_->FindItem("agents", role)->Description)) << line;
    EXPECT_TRUE(line.ends_with("   →  " + greek->Agents.at(role).DisplayName)) << line;
    // The arrow position is counted in runes, so multi-byte descriptions do not shift it; every
    // row must match the first.
    const size_t at = text::RuneCount(line.substr(0, line.find("→")));
    if (i == 0) arrow = at;
    EXPECT_EQ(at, arrow) << line;
  }
  EXPECT_TRUE(lines[14].starts_with("  What we'll call you:")) << lines[14];
  EXPECT_TRUE(lines[14].ends_with("   Bia"));
  // The nickname row has three spaces where role rows have their arrow, so a three-rune nickname
  // ends exactly three runes past the arrow column.
  EXPECT_EQ(text::RuneCount(lines[14]), arrow + 3);

  Result<identity::IdentityConfig> saved = identity::LoadIdentity(home_.dir);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->UserNickname, "Bia");
  EXPECT_EQ(saved->Agents, greek->Agents);
  struct stat st {};
  ASSERT_EQ(::stat(identity::identityPath(home_.dir).c_str(), &st), 0);
  // The saved file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IdentityWizardTest, ANoAsksEverythingAgainFromEmptyAnswers) {
  ASSERT_TRUE(catalog_.ok());
  // The answers are a preset, then "no" at the confirmation, then neutral on the new menu.
  answers_ = {{{{"identity.preset", "potter"}}},
              {{}, false},
              {{{"identity.preset", "neutral"}}}};
  Result<IdentityWizardResult> r = Run();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_FALSE(r->saved);
  ASSERT_EQ(shown_.size(), 3u);
  // The second pass is a fresh form: the menu again, nothing carried over.
  EXPECT_EQ(initial_[2].Value("identity.preset"), "");
  EXPECT_EQ(initial_[2].Value("identity.nickname"), "");
  EXPECT_FALSE(identity::identityFileExists(home_.dir));
  // Without a nickname the summary has twelve rows.
  const std::string summary = out_.str();
  // A blank line, the header, twelve rows and a trailing blank line make 15 newlines.
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 15);
}

TEST_F(IdentityWizardTest, CustomNamesAreCheckedAsTyped) {
  ASSERT_TRUE(catalog_.ok());
  const std::vector<std::string> roles = identity::KnownAgentIDs();
  Result<forms::Group> group =
      buildCustomIdentityGroup(*catalog_, "Display name for the agent", roles, nullptr);
  ASSERT_TRUE(group.ok());
  ASSERT_EQ(group->fields.size(), 12u);
  const forms::Field& architect = group->fields[0];
  const integrations::Item* item = catalog_->FindItem("agents", "architect");
  EXPECT_EQ(architect.title, item->Name + " — " + item->Description);
  EXPECT_EQ(architect.description, "Display name for the agent");

  forms::Form form;
  form.groups.push_back(*group);
  // The first role's name, which the second field is validated against.
  form.Find(customNameKey("architect"))->value = "Ana";
  const forms::Field& backend = group->fields[1];
  // "Aná" folds to the same slug as the first name; an empty name and a symbols-only name give an
  // empty slug; a distinct name passes.
  const std::pair<std::string, std::string> cases[] = {
      {"ana", "slug \"ana\" duplicado com o agente \"architect\""},
      {"Aná", "slug \"ana\" duplicado com o agente \"architect\""},
      {"", "identity: slug vazio para \"\""},
      {"!!!", "identity: slug vazio para \"!!!\""},
      {"Bruno", ""},
  };
  for (const auto& [typed, want] : cases) {
    Status s = backend.validate(form, typed);
    EXPECT_EQ(s.ok() ? "" : s.error().message, want) << typed;
  }
  // An earlier name that does not slugify is no reason to refuse.
  form.Find(customNameKey("architect"))->value = "!!!";
  EXPECT_TRUE(backend.validate(form, "ana").ok());

  // Through the wizard: the names as typed, their slugs beside them.
  std::map<std::string, std::string> names;
  // Each role gets a distinct name so no slugs clash; ux is overridden with an accented name to
  // check how it slugifies.
  for (const std::string& role : roles) names[customNameKey(role)] = "Sr " + role;
  names["identity.preset"] = "custom";
  names[customNameKey("ux")] = "Zoë Ux";
  answers_ = {{names}, {{}, true}};
  Result<IdentityWizardResult> r = Run();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_FALSE(shown_[0].IsHidden(1));
  EXPECT_EQ(r->identity.Agents.at("ux"), (identity::AgentIdentity{"Zoë Ux", "zoe-ux"}));
  EXPECT_EQ(r->identity.Agents.at("code-quality"),
            (identity::AgentIdentity{"Sr code-quality", "sr-code-quality"}));
}

TEST_F(IdentityWizardTest, FailuresEndTheWizardWithoutWriting) {
  ASSERT_TRUE(catalog_.ok());
  // The first form is aborted, so the wizard returns the aborted error.
  answers_ = {{{}, false, true}};
  Result<IdentityWizardResult> r = Run();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(forms::IsAborted(r.error()));

  // A custom record the form let through (names left empty).
  answers_ = {{{{"identity.preset", "custom"}}}};
  r = Run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "identidade invalida: identidade customizada invalida para \"architect\": identity: "
            "slug vazio para \"\"");

  // The answer "yes" with nowhere to write.
  home_.Write(".vorlane", "a file");
  answers_ = {{{{"identity.preset", "norse"}}}, {{}, true}};
  r = Run();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message.starts_with("falha ao gravar identidade: ")) << r.error().message;
  EXPECT_EQ(home_.Read(".vorlane"), "a file");
}

}  // namespace
}  // namespace vorlane::commands
