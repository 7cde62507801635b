/*
 * Runs the terminal identity wizard: a form asks for a preset, for per-role names when the preset
 * is custom, and for a nickname. The answers become an identity record, which is validated,
 * summarised and confirmed, and only then saved under the home directory. runIdentityWizard drives
 * the loop, building a fresh form on each pass. resolveIdentitySelection turns one pass of answers
 * into an outcome through buildIdentityConfig and a confirm callback, which the loop fills with
 * confirmIdentitySelection. A "no" restarts with empty answers; a neutral or empty choice ends the
 * wizard without writing. All display goes through forms::showForm.
 */
#include "commands/identity_wizard.h"

#include <fmt/format.h>

#include <iostream>

#include "base/text.h"
#include "forms/run.h"
#include "i18n/i18n.h"
#include "identity/presets.h"

namespace vorlane::commands {

namespace in = integrations;

namespace {

// Form keys of the preset menu and the nickname input. The hidden predicates and the code that
// reads the answers use these same keys.
constexpr const char* kPresetKey = "identity.preset";
constexpr const char* kNicknameKey = "identity.nickname";

// Error for a role from KnownAgentIDs that has no agent in the catalog, with the role name quoted.
Error MissingAgent(const std::string& role) {
  return MakeError(fmt::format(
      "identity wizard: agent id {} from identity.KnownAgentIDs() has no entry in the agents "
      "catalog",
      text::Quote(role)));
}

}  // namespace

// Replaceable entry point; by default it runs the whole wizard with the summary written to
// standard output.
std::function<Result<IdentityWizardResult>(const in::Catalog&, const std::string&)> identityWizard =
    [](const in::Catalog& catalog, const std::string& home) {
      return runIdentityWizard(catalog, home, std::cout);
    };

// The value column is what the preset key holds. "custom" switches to per-role names, "neutral"
// ends the wizard without an identity, and any other value is passed to identity::Preset.
std::vector<forms::Option> identityPresetOptions() {
  return {
      {"Panteão grego (Zeus, Apolo, Afrodite...)", "greek"},
      {"Mitologia nórdica (Odin, Thor, Freya...)", "norse"},
      {"Pioneiros da computação (Orvane, Brund, Tolmer...)", "pioneers"},
      {"Harry Potter (Dumbledore, Snape, Luna...)", "potter"},
      {"Game of Thrones (Tyrion, Jon, Arya...)", "thrones"},
      {"Senhor dos Anéis (Gandalf, Aragorn, Arwen...)", "eldmark"},
      {"Star Wars (Yoda, Leia, Vader...)", "starwars"},
      {"Chaves (Girafales, Madruga, Chiquinha...)", "chaves"},
      {"Turma da Mônica (Franjinha, Cebolinha, Mônica...)", "turma"},
      {"Panteão egípcio (Thoth, Ísis, Anúbis...)", "egyptian"},
      {"Personalizar um a um", "custom"},
      {"Nomes neutros (padrão)", "neutral"},
  };
}

// For example, role "ux" gives the key "identity.custom.ux". Building the fields and gathering the
// answers both use this function, so the two sides agree.
std::string customNameKey(const std::string& role) { return "identity.custom." + role; }

Result<identity::IdentityConfig> buildIdentityConfig(
    const std::string& preset, const std::vector<std::string>& roles,
    const std::map<std::string, std::string>& custom_names, const std::string& nickname) {
  // Any value other than "custom" goes to Preset, so an unknown name fails with Preset's error
  // unchanged. custom_names is ignored on this path.
  if (preset != "custom") {
    Result<identity::IdentityConfig> cfg = identity::Preset(preset);
    if (!cfg.ok()) return cfg;
    cfg->UserNickname = nickname;
    return cfg;
  }
  identity::IdentityConfig cfg;
  cfg.UserNickname = nickname;
  // Every role gets an entry. A role absent from custom_names is treated as "", which Slugify
  // rejects, so a custom record with an unanswered role fails here.
  for (const std::string& role : roles) {
    auto it = custom_names.find(role);
    const std::string name = it == custom_names.end() ? "" : it->second;
    Result<std::string> slug = identity::Slugify(name);
    if (!slug.ok()) {
      Error cause = std::move(slug).take_error();
      // The message quotes the role and the cause's text, and the cause itself is kept as the
      // wrapped error.
      return WrapError(fmt::format("identidade customizada invalida para {}: {}",
                                   text::Quote(role), cause.message),
                       cause);
    }
    // The display name is stored exactly as typed, next to its slug; the tests expect "Zoë Ux"
    // with "zoe-ux".
    cfg.Agents[role] = identity::AgentIdentity{name, *slug};
  }
  return cfg;
}

// Each role is looked up in the catalog as its field is built. The first missing role ends the
// call with MissingAgent, and no group is returned.
Result<forms::Group> buildCustomIdentityGroup(const in::Catalog& catalog, const std::string& help,
                                              const std::vector<std::string>& roles,
                                              std::function<bool(const forms::Form&)> hidden) {
  forms::Group group;
  group.hidden = std::move(hidden);
  for (size_t i = 0; i < roles.size(); ++i) {
    const in::Item* agent = catalog.FindItem(in::kAgents, roles[i]);
    if (agent == nullptr) return MissingAgent(roles[i]);
    forms::Field f = forms::Input(customNameKey(roles[i]),
                                  fmt::format("{} — {}", agent->Name, agent->Description));
    f.description = help;
    // The validator captures a copy of the roles before i, so each field is compared only with
    // earlier fields. A clash is therefore reported on the later of the two fields.
    std::vector<std::string> earlier(roles.begin(), roles.begin() + static_cast<long>(i));
    f.validate = [earlier](const forms::Form& form, const std::string& name) -> Status {
      Result<std::string> slug = identity::Slugify(name);
      if (!slug.ok()) return std::move(slug).take_error();
      for (const std::string& role : earlier) {
        const std::string other = form.Value(customNameKey(role));
        // Empty earlier answers are skipped, and so are earlier names that fail to slugify. Only
        // matching slugs cause a refusal.
        if (other.empty()) continue;
        Result<std::string> other_slug = identity::Slugify(other);
        if (other_slug.ok() && *other_slug == *slug)
          return MakeError(fmt::format("slug {} duplicado com o agente {}", text::Quote(*slug),
                                       text::Quote(role)));
      }
      return Status::Ok();
    };
    group.fields.push_back(std::move(f));
  }
  return group;
}

Result<bool> confirmIdentitySelection(std::ostream& out, const in::Catalog& catalog,
                                      const std::vector<std::string>& roles,
                                      const identity::IdentityConfig& cfg) {
  // The width is the longest of the nickname label and every agent description, measured with
  // size(). Each row is padded to it, so the arrows share one column.
  const std::string label = i18n::T("identity.wizard.nicknameRowLabel");
  std::vector<std::string> descriptions;
  size_t width = label.size();
  for (const std::string& role : roles) {
    const in::Item* agent = catalog.FindItem(in::kAgents, role);
    // A missing agent fails before anything is printed.
    if (agent == nullptr) return MissingAgent(role);
    descriptions.push_back(agent->Description);
    width = std::max(width, agent->Description.size());
  }
  out << "\n" << i18n::T("identity.wizard.confirmHeader") << "\n";
  for (size_t i = 0; i < roles.size(); ++i) {
    // A role with no entry in cfg gets an empty display name after its arrow.
    std::optional<identity::AgentIdentity> id = identity::Lookup(cfg, roles[i]);
    out << "  " << text::PadRight(descriptions[i], width) << "   →  "
        << (id ? id->DisplayName : std::string()) << "\n";
  }
  if (!cfg.UserNickname.empty())
    out << "  " << text::PadRight(label, width) << "   " << cfg.UserNickname << "\n";
  out << "\n";
  // Flushed so the summary is fully on screen before the confirmation form takes over the
  // terminal.
  out.flush();

  forms::Form form;
  // The confirmation starts on "no". The nullptr means this group has no hidden predicate.
  form.groups.push_back(
      {{forms::Confirm("identity.confirm", i18n::T("identity.wizard.confirmQuestion"), false)},
       nullptr});
  // A form error, such as the user aborting, is returned as the error; otherwise the answer is
  // read back by its key.
  if (Status s = forms::showForm(form); !s.ok()) return std::move(s).take_error();
  return form.Confirmed("identity.confirm");
}

Result<IdentitySelection> resolveIdentitySelection(
    const std::string& home, const std::string& preset, const std::vector<std::string>& roles,
    const std::string& nickname, const std::map<std::string, std::string>& custom_names,
    const std::function<Result<bool>(const identity::IdentityConfig&)>& confirm) {
  // An empty or "neutral" choice returns the default selection, with outcome kNeutral and an empty
  // identity, before anything is built, confirmed or written.
  if (preset.empty() || preset == "neutral") return IdentitySelection{};
  Result<identity::IdentityConfig> cfg = buildIdentityConfig(preset, roles, custom_names, nickname);
  if (!cfg.ok()) return Wrap("identidade invalida", std::move(cfg).take_error());
  if (Status s = identity::ValidateIdentity(*cfg, roles); !s.ok())
    return Wrap("identidade invalida", std::move(s).take_error());
  // Nothing is saved unless confirm answers yes. A "no" yields kAskAgain with an empty identity,
  // and a confirm error is passed through unchanged.
  Result<bool> yes = confirm(*cfg);
  if (!yes.ok()) return std::move(yes).take_error();
  if (!*yes) return IdentitySelection{{}, IdentityOutcome::kAskAgain};
  // The record is returned only after it has been saved.
  if (Status s = identity::Save(home, *cfg); !s.ok())
    return Wrap("falha ao gravar identidade", std::move(s).take_error());
  return IdentitySelection{std::move(cfg).value(), IdentityOutcome::kSaved};
}

Result<IdentityWizardResult> runIdentityWizard(const in::Catalog& catalog, const std::string& home,
                                               std::ostream& out) {
  // The texts and roles are fetched once, outside the loop; only the form is rebuilt on each pass.
  const std::string preset_title = i18n::T("init.prompt.identityPreset");
  const std::string custom_help = i18n::T("init.prompt.identityCustomName");
  const std::string nickname_title = i18n::T("init.prompt.identityNickname");
  const std::vector<std::string> roles = identity::KnownAgentIDs();
  while (true) {
    // Every pass starts with empty answers, so a "no" clears them all.
    forms::Form form;
    form.groups.push_back(
        {{forms::Select(kPresetKey, preset_title, identityPresetOptions(), "")}, nullptr});
    // The names group is hidden unless the preset value is exactly "custom".
    Result<forms::Group> custom =
        buildCustomIdentityGroup(catalog, custom_help, roles, [](const forms::Form& f) {
          return f.Value(kPresetKey) != "custom";
        });
    if (!custom.ok()) return std::move(custom).take_error();
    form.groups.push_back(std::move(custom).value());
    // The nickname is hidden only while the preset is empty or "neutral", so it is asked for every
    // preset, including custom.
    form.groups.push_back({{forms::Input(kNicknameKey, nickname_title)},
                           [](const forms::Form& f) {
                             const std::string p = f.Value(kPresetKey);
                             return p.empty() || p == "neutral";
                           }});
    if (Status s = forms::showForm(form); !s.ok()) return std::move(s).take_error();

    std::map<std::string, std::string> names;
    // Every role is read, with an empty value for unanswered ones, because buildIdentityConfig
    // looks each role up.
    for (const std::string& role : roles) names[role] = form.Value(customNameKey(role));
    Result<IdentitySelection> sel = resolveIdentitySelection(
        home, form.Value(kPresetKey), roles, form.Value(kNicknameKey), names,
        [&](const identity::IdentityConfig& cfg) {
          return confirmIdentitySelection(out, catalog, roles, cfg);
        });
    if (!sel.ok()) return std::move(sel).take_error();
    // The loop ends only by returning. Neutral and saved outcomes return, ask-again starts a new
    // pass, and any error has already returned above.
    switch (sel->outcome) {
      case IdentityOutcome::kNeutral:
        return IdentityWizardResult{};
      case IdentityOutcome::kAskAgain:
        continue;
      case IdentityOutcome::kSaved:
        return IdentityWizardResult{std::move(sel->identity), true};
    }
  }
}

}  // namespace vorlane::commands
