// The questions of the agents and skills commands, asked only on a terminal.
#include "commands/lifecycle.h"
#include "forms/run.h"

namespace vorlane::commands {

namespace in = integrations;

// Builds and shows the questions of the agents and skills commands through forms::showForm: the
// install scope, the combined choice of targets and items, and one surface question for each
// target that has more than one usable surface. Each function fills a forms::Form, shows it and
// reads the answers back by field key, so the key given to Select or MultiSelect has to match the
// later Value or Chosen lookup. The scope question is reached through installScopePrompt, which
// starts as promptInstallScope and can be replaced.
std::function<Result<std::string>()> installScopePrompt = promptInstallScope;

// The labels name the folders, but the values are the scope words that checkScope accepts;
// `initial` is the value that starts selected.
forms::Field installScopeSelect(const std::string& initial) {
  return forms::Select("scope", "Onde instalar os artefatos?",
                       {{"Pasta do usuário (~/.claude) — vale para todos os projetos", "global"},
                        {"Este projeto (.claude) — apenas neste repositório", "project"}},
                       initial);
}

Result<std::string> promptInstallScope() {
  forms::Form form;
  form.groups.push_back({{installScopeSelect("global")}, nullptr});
  Status s = forms::showForm(form);
  // A failed or aborted form ends here, before any answer is read.
  if (!s.ok()) return std::move(s).take_error();
  return form.Value("scope");
}

Status promptIntegrationSelection(const in::Catalog& catalog, const std::string& kind,
                                  std::vector<std::string>& targets,
                                  std::vector<std::string>& items) {
  std::vector<forms::Option> target_options;
  for (const in::Target& t : catalog.Targets) target_options.push_back({t.Name, t.ID});
  std::vector<forms::Option> item_options;
  for (const in::Item& i : catalog.Items(kind)) item_options.push_back({i.Name, i.ID});
  // Capitalized("skills") gives "Skills", so the second field is titled "Skills to manage".
  const std::string title = Capitalized(kind);
  // The answers are bound to the options: what --items already names
  // starts chosen (nothing, unless the flag was given).
  forms::Form form;
  form.groups.push_back(
      {{forms::MultiSelect("targets", "Target CLIs", std::move(target_options), targets),
        forms::MultiSelect("items", title + " to manage", std::move(item_options), items)},
       nullptr});
  Status s = forms::showForm(form);
  // Both vectors are overwritten even when showForm failed, so the caller must check the returned
  // status before using them.
  targets = form.Chosen("targets");
  items = form.Chosen("items");
  return s;
}

Status promptAmbiguousSurfaces(const in::Catalog& catalog, const std::string& kind,
                               const std::vector<std::string>& targets,
                               std::map<std::string, std::string>& surfaces) {
  for (const std::string& id : targets) {
    // A target already given a --surface is not asked again.
    if (surfaces.count(id)) continue;
    const in::Target* t = catalog.FindTarget(id);
    if (t == nullptr) continue;
    std::vector<forms::Option> usable;
    for (const in::Surface& s : t->Surfaces) {
      const std::string& level = s.CapabilityFor(kind).SupportLevel;
      // Legacy and unsupported surfaces are never offered as choices.
      if (level != in::kLegacy && level != in::kUnsupported) usable.push_back({s.Name, s.ID});
    }
    // With zero or one usable surface there is nothing to choose, so no question is asked and the
    // choice is left to the caller.
    if (usable.size() <= 1) continue;
    forms::Form form;
    form.groups.push_back(
        {{forms::Select("surface", "Surface for " + t->Name, std::move(usable))}, nullptr});
    // The first failed form stops the loop; answers given for earlier targets stay in `surfaces`.
    if (Status s = forms::showForm(form); !s.ok()) return s;
    surfaces[id] = form.Value("surface");
  }
  return Status::Ok();
}

}  // namespace vorlane::commands
