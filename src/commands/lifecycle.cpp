// `vorlane agents|skills list|install|uninstall|update`.
#include "commands/lifecycle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "commands/commands.h"
#include "config/agent_models.h"
#include "config/agents_register.h"
#include "harness/hooks.h"
#include "harness/rules.h"
#include "i18n/i18n.h"
#include "identity/presets.h"
#include "pathguard/home.h"

namespace vorlane::commands {

namespace in = integrations;

// Held in a variable so it can be reassigned. Callers pass the project root first, and the wrapper
// hands it on second.
std::function<Status(const std::string&, const std::string&)> injectRulesForTool =
    [](const std::string& root, const std::string& target) {
      return harness::InjectRulesForTool(target, root);
    };

// Same pattern for hooks: root first, then every target at once.
std::function<Status(const std::string&, const std::vector<std::string>&)> injectHooksForTools =
    [](const std::string& root, const std::vector<std::string>& targets) {
      return harness::InjectHooksForTools(targets, root);
    };

// Defined with the prompts.
Status promptIntegrationSelection(const in::Catalog& catalog, const std::string& kind,
                                  std::vector<std::string>& targets,
                                  std::vector<std::string>& items);
Status promptAmbiguousSurfaces(const in::Catalog& catalog, const std::string& kind,
                               const std::vector<std::string>& targets,
                               std::map<std::string, std::string>& surfaces);

// Upper-cases only the first byte. The unsigned char cast keeps toupper defined for bytes above
// 127. For example, "install" becomes "Install".
std::string Capitalized(std::string_view word) {
  std::string s(word);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Only "project" and "global" pass; anything else, the empty string included, is an error quoting
// the value.
Result<std::string> checkScope(const std::string& scope) {
  if (scope != "project" && scope != "global")
    return MakeError(fmt::format("invalid --scope {}: use project or global", text::Quote(scope)));
  return scope;
}

// Any notice from resolving the models is printed on `err`, and the resolved pairs are copied into
// an AgentModels.
Result<in::AgentModels> ModelsFor(std::ostream& err, const std::string& scope,
                                  const std::string& home, const std::string& project_dir) {
  VORLANE_TRY(resolved, config::ResolveAgentModels(scope, home, project_dir));
  if (!resolved.notice.empty()) err << resolved.notice << "\n";
  return in::AgentModels(resolved.models.begin(), resolved.models.end());
}

// A preset without an identity returns before `home` is called, so a failing home lookup does not
// matter for it. Otherwise the identity is validated against the known agent IDs before it is
// saved, and both failures are prefixed with `op`.
Status applyIdentityPreset(const std::string& value, const std::string& op,
                           const std::function<Result<std::string>()>& home) {
  VORLANE_TRY(choice, identity::resolveIdentityPreset(value));
  if (!choice.has_identity) return Status::Ok();
  VORLANE_TRY(dir, home());
  if (Status s = identity::ValidateIdentity(choice.identity, identity::KnownAgentIDs()); !s.ok())
    return Wrap(fmt::format("{}: identidade invalida", op), std::move(s).take_error());
  if (Status s = identity::Save(dir, choice.identity); !s.ok())
    return Wrap(fmt::format("{}: falha ao gravar identidade", op), std::move(s).take_error());
  return Status::Ok();
}

// Returns null for an unknown target or surface. The pointer points into `catalog` and lives only
// as long as it does.
const in::Surface* findSurface(const in::Catalog& catalog, std::string_view target,
                               std::string_view surface) {
  const in::Target* t = catalog.FindTarget(target);
  if (t == nullptr) return nullptr;
  for (const in::Surface& s : t->Surfaces)
    if (s.ID == surface) return &s;
  return nullptr;
}

namespace {

// The --scope flag wins, then the interactive prompt. Without a terminal, uninstall fails rather
// than defaulting, and the other operations use "global".
Result<std::string> resolveScope(cli::Command& cmd, const std::string& op) {
  if (cmd.Changed("scope")) return checkScope(cmd.GetString("scope"));
  if (stdinIsTerminal()) return installScopePrompt();
  if (op == "uninstall") return MakeError("uninstall requires --scope in non-interactive mode");
  return std::string("global");
}

// Same load, with any error prefixed by the operation name.
Result<identity::IdentityConfig> LoadIdentityFor(const std::string& home, const std::string& op) {
  Result<identity::IdentityConfig> id = identity::LoadIdentity(home);
  if (!id.ok()) {
    Error cause = std::move(id).take_error();
    return Wrap(fmt::format("{}: identidade invalida", op), std::move(cause));
  }
  return id;
}

// Scope and preset first, then targets and surfaces, then identity and models, then plans. Only
// after that is anything printed or changed on disk.
Status executeIntegrationMutation(cli::Command& cmd, const std::string& kind,
                                  const std::string& op) {
  VORLANE_TRY(catalog, in::LoadCatalog());
  VORLANE_TRY(scope, resolveScope(cmd, op));
  const bool agents = kind == in::kAgents;
  // Identity presets apply only to agents; skills ignore the flag.
  const bool preset_given = agents && cmd.Changed("identity-preset");
  if (preset_given)
    if (Status s = applyIdentityPreset(cmd.GetString("identity-preset"), op, pathguard::Dir);
        !s.ok())
      return s;

  std::vector<std::string> targets = cmd.GetStringList("targets");
  std::vector<std::string> items = cmd.GetStringList("items");
  // Missing targets are an error without a terminal. The selection prompt may fill the items as
  // well as the targets.
  if (targets.empty()) {
    if (!stdinIsTerminal())
      return MakeError(fmt::format("{} requires --targets in non-interactive mode", op));
    if (Status s = promptIntegrationSelection(catalog, kind, targets, items); !s.ok()) return s;
    // Choosing nothing in the prompt is an error, not a no-op.
    if (targets.empty()) return MakeError("select at least one target CLI");
  }
  VORLANE_TRY(surfaces, parseSurfaceFlags(cmd.GetStringList("surface")));
  // Interactively, targets with more than one surface and no --surface entry may be asked about
  // here.
  if (stdinIsTerminal())
    if (Status s = promptAmbiguousSurfaces(catalog, kind, targets, surfaces); !s.ok()) return s;

  VORLANE_TRY(manager, in::integrationsManager());
  const bool json_out = cmd.GetBool("json");
  // Without a preset, the wizard runs on a terminal when no identity file exists or --identity is
  // given. Otherwise an existing file is announced with its agent count, except in JSON mode.
  if (agents && !preset_given) {
    const bool has_file = identity::identityFileExists(manager.Home);
    bool asked = false;
    if (stdinIsTerminal() && (!has_file || cmd.GetBool("identity"))) {
      Result<IdentityWizardResult> w = identityWizard(catalog, manager.Home);
      if (!w.ok()) return std::move(w).take_error();
      asked = true;
    }
    if (!asked && has_file && !json_out) {
      VORLANE_TRY(id, LoadIdentityFor(manager.Home, op));
      cmd.Out() << i18n::T("identity.inUse", {"count", std::to_string(id.Agents.size())}) << "\n";
    }
  }
  // Loaded for every kind, after any wizard or preset, so the plans use what was just saved.
  VORLANE_TRY(ident, LoadIdentityFor(manager.Home, op));
  VORLANE_TRY(models, ModelsFor(cmd.Err(), scope, manager.Home, manager.ProjectRoot));

  in::PlanRequest req;
  req.Kind = kind;
  req.Targets = targets;
  req.Items = items;
  req.Scope = scope;
  req.Surfaces = surfaces;
  req.Identity = ident;
  req.ProjectRoot = manager.ProjectRoot;
  req.AgentModels = models;
  VORLANE_TRY(plans, in::BuildPlans(catalog, req));

  if (!json_out) {
    cmd.Out() << fmt::format("Destino ({}):\n", scope);
    for (const in::PlannedArtifact& p : plans) cmd.Out() << "  " << p.Destination << "\n";
  }

  const bool force = cmd.GetBool("force");
  // Starts as an error only because a Result needs a value. Each supported branch replaces it, and
  // an unknown op returns first.
  Result<in::MutationResult> done = MakeError("");
  if (op == "install") {
    std::ostream* err = &cmd.Err();
    // Warnings are routed to stderr only for install; the pointer refers to the command's stream.
    manager.Warn = [err](const std::string&, const std::string& message) {
      *err << message << "\n";
    };
    done = manager.Install(plans, force);
  } else if (op == "update") {
    done = manager.UpdateArtifacts(plans, force);
  } else if (op == "uninstall") {
    done = manager.Uninstall(plans, force);
  } else {
    return MakeError(fmt::format("unsupported lifecycle operation {}", text::Quote(op)));
  }
  if (!done.ok()) return std::move(done).take_error();

  if (op == "install") {
    // The harness files go into the project in the working directory,
    // whatever the scope: that is where the user runs the harness.
    for (const std::string& t : targets) {
      if (Status s = injectRulesForTool(manager.ProjectRoot, t); !s.ok()) {
        Error cause = std::move(s).take_error();
        return Wrap(fmt::format("install {} auxiliary rules", t), std::move(cause));
      }
    }
    if (Status s = injectHooksForTools(manager.ProjectRoot, targets); !s.ok())
      cmd.Err() << "  ⚠ agent hooks: " << s.error().message << "\n";
    // Only project-scope agents are registered in vorlane.yaml. The set keeps one registration per
    // item, even when several targets plan the same agent.
    if (agents && scope == "project") {
      std::set<std::string> registered;
      const std::string config_path = path::Join(manager.ProjectRoot, "vorlane.yaml");
      for (const in::PlannedArtifact& p : plans) {
        if (!registered.insert(p.Claim.Item).second) continue;
        // A failed registration is a warning; the install still reports success.
        Status s = config::AppendAgentToConfig(manager.ProjectRoot, config_path, p.Claim.Item);
        if (!s.ok())
          cmd.Err() << fmt::format("warning: could not register agent {} in vorlane.yaml: {}\n",
                                   text::Quote(p.Claim.Item), s.error().message);
      }
    }
  }

  // JSON output replaces the summary line.
  if (json_out) return printLifecycleOutput(cmd.Out(), catalog, kind, plans, manager);
  cmd.Out() << fmt::format("{} complete: {} {} artifact(s)\n", op, plans.size(), kind);
  return Status::Ok();
}

// Never prompts: an empty --scope means global. AllSurfaces lists every surface rather than one
// chosen per target.
Status executeIntegrationList(cli::Command& cmd, const std::string& kind) {
  const std::string& scope_flag = cmd.GetString("scope");
  VORLANE_TRY(scope, checkScope(scope_flag.empty() ? "global" : scope_flag));
  VORLANE_TRY(catalog, in::LoadCatalog());
  VORLANE_TRY(surfaces, parseSurfaceFlags(cmd.GetStringList("surface")));
  VORLANE_TRY(manager, in::integrationsManager());
  VORLANE_TRY(ident, LoadIdentityFor(manager.Home, "list"));
  VORLANE_TRY(models, ModelsFor(cmd.Err(), scope, manager.Home, manager.ProjectRoot));

  in::PlanRequest req;
  req.Kind = kind;
  req.Targets = cmd.GetStringList("targets");
  req.Items = cmd.GetStringList("items");
  req.Scope = scope;
  req.Surfaces = surfaces;
  req.AllSurfaces = true;
  req.Identity = ident;
  req.ProjectRoot = manager.ProjectRoot;
  req.AgentModels = models;
  VORLANE_TRY(plans, in::BuildPlans(catalog, req));
  if (cmd.GetBool("json")) return printLifecycleOutput(cmd.Out(), catalog, kind, plans, manager);

  std::ostream& out = cmd.Out();
  // First the catalog items, then one row per plan with its state.
  out << fmt::format("Available {} (catalog {}):\n", kind, catalog.Version);
  for (const in::Item& item : catalog.Items(kind))
    out << "  " << text::PadRight(item.ID, 14) << " " << item.Name << " — " << item.Description
        << "\n";
  // Inspections follow plans index by index, which the row loop relies on.
  VORLANE_TRY(inspections, manager.List(plans));
  out << "\nDeployments:\n";
  for (size_t i = 0; i < plans.size(); ++i) {
    const in::Claim& c = plans[i].Claim;
    out << "  " << text::PadRight(c.Target, 12) << " " << text::PadRight(c.Surface, 12) << " "
        << text::PadRight(c.Item, 14) << " " << text::PadRight(inspections[i].State, 13) << " "
        << plans[i].Destination << "\n";
  }
  return Status::Ok();
}

// The flags of every subcommand; `op` is empty for list.
void addIntegrationFlags(cli::Command& cmd, bool mutation, const std::string& kind,
                         const std::string& op) {
  cmd.flags.StringList("targets", 0, {}, "target CLIs (comma-separated)");
  cmd.flags.StringList("items", 0, {}, "catalog items (comma-separated; default: all)");
  cmd.flags.String("scope", 0, "",
                   "installation scope: project or global (default: global; asks interactively)");
  cmd.flags.StringArray("surface", 0, {}, "target=surface selection (repeatable)");
  cmd.flags.Bool("json", 0, false, "print canonical JSON output");
  if (!mutation) return;
  // The --force help differs per operation; only install mentions adopting unmanaged files.
  const char* force_help =
      op == "install"
          ? "replace a modified managed artifact, or adopt/overwrite an unmanaged file already on "
            "disk"
      : op == "uninstall"
          ? "remove a modified managed artifact"
          : "replace a modified managed artifact; never adopts unmanaged bytes — use 'install "
            "--force' for that";
  cmd.flags.Bool("force", 0, false, force_help);
  if (kind != in::kAgents) return;
  cmd.flags.Bool("identity", 0, false,
                 "reconfigure agent identity even if ~/.vorlane/identity.json already exists");
  cmd.flags.String("identity-preset", 0, "",
                   "agent identity preset (non-interactive): none, neutral, " +
                       text::Join(identity::PresetNames(), ", "));
}

// Takes no positional arguments; the kind is bound into the run callback.
std::unique_ptr<cli::Command> newIntegrationListCmd(const std::string& kind) {
  auto cmd = cli::NewCommand("list", fmt::format("List available and deployed vorlane {}", kind));
  cmd->args_check = cli::NoArgs();
  addIntegrationFlags(*cmd, false, kind, "");
  cmd->run = [kind](cli::Command& c, const cli::Args&) { return executeIntegrationList(c, kind); };
  return cmd;
}

// The short help is the capitalised operation plus the kind, such as "Install vorlane agents".
std::unique_ptr<cli::Command> newIntegrationMutationCmd(const std::string& kind,
                                                        const std::string& op) {
  auto cmd = cli::NewCommand(op, fmt::format("{} vorlane {}", Capitalized(op), kind));
  cmd->args_check = cli::NoArgs();
  addIntegrationFlags(*cmd, true, kind, op);
  cmd->run = [kind, op](cli::Command& c, const cli::Args&) {
    return executeIntegrationMutation(c, kind, op);
  };
  return cmd;
}

}  // namespace

// Each entry splits at its first '=', so "claude=a=b" maps "claude" to "a=b". A missing '=', an
// empty target or an empty surface is rejected, as is a second entry for the same target.
Result<std::map<std::string, std::string>> parseSurfaceFlags(const std::vector<std::string>& list) {
  std::map<std::string, std::string> out;
  for (const std::string& v : list) {
    size_t eq = v.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
      return MakeError(
          fmt::format("invalid --surface {}: expected target=surface", text::Quote(v)));
    std::string target = v.substr(0, eq);
    if (out.count(target)) return MakeError("duplicate --surface for target " + target);
    out.emplace(std::move(target), v.substr(eq + 1));
  }
  return out;
}

// Items keep catalog order. Deployments are sorted by target, surface and item, with stable ties.
// A plan whose surface is not in the catalog gets empty surface and representation, and sorts with
// that empty surface.
Status printLifecycleOutput(std::ostream& out, const in::Catalog& catalog, std::string_view kind,
                            const std::vector<in::PlannedArtifact>& plans,
                            const in::Manager& manager) {
  VORLANE_TRY(inspections, manager.List(plans));
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const in::Item& item : catalog.Items(kind)) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = item.ID;
    j["name"] = item.Name;
    j["description"] = item.Description;
    items.push_back(std::move(j));
  }
  struct Row {
    std::string target, surface, item;
    nlohmann::ordered_json json;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < plans.size(); ++i) {
    const in::PlannedArtifact& p = plans[i];
    std::string surface, representation;
    if (const in::Surface* s = findSurface(catalog, p.Claim.Target, p.Claim.Surface)) {
      surface = s->ID;
      representation = s->CapabilityFor(kind).Representation;
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["target"] = p.Claim.Target;
    j["surface"] = surface;
    j["scope"] = p.Claim.Scope;
    j["item"] = p.Claim.Item;
    j["support_level"] = p.SupportLevel;
    j["representation"] = representation;
    j["destination"] = p.Destination;
    j["state"] = inspections[i].State;
    j["managed"] = inspections[i].Managed;
    rows.push_back(Row{p.Claim.Target, surface, p.Claim.Item, std::move(j)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.target, a.surface, a.item) < std::tie(b.target, b.surface, b.item);
  });
  // No plans gives null rather than an empty array.
  nlohmann::ordered_json deployments = nullptr;
  if (!rows.empty()) {
    deployments = nlohmann::ordered_json::array();
    for (Row& r : rows) deployments.push_back(std::move(r.json));
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["kind"] = std::string(kind);
  doc["catalog_version"] = catalog.Version;
  doc["items"] = std::move(items);
  doc["deployments"] = std::move(deployments);
  // Written indented and with HTML escaping, followed by one newline.
  out << json::Write(doc, {.indent = true, .escape_html = true}) << "\n";
  return Status::Ok();
}

// List, install, uninstall and update for every kind. The third-party subcommand is added when one
// exists for the kind, and agent-models only for agents.
std::unique_ptr<cli::Command> newIntegrationsLifecycleCmd(const std::string& kind) {
  auto cmd = cli::NewCommand(kind, fmt::format("Manage vorlane {} across supported AI CLIs", kind));
  cmd->Add(newIntegrationListCmd(kind));
  cmd->Add(newIntegrationMutationCmd(kind, "install"));
  cmd->Add(newIntegrationMutationCmd(kind, "uninstall"));
  cmd->Add(newIntegrationMutationCmd(kind, "update"));
  if (auto third_party = newThirdPartyCmd(kind)) cmd->Add(std::move(third_party));
  if (kind == in::kAgents) cmd->Add(newAgentModelsCmd());
  return cmd;
}

std::unique_ptr<cli::Command> newSkillsCmd() {
  return newIntegrationsLifecycleCmd(std::string(in::kSkills));
}

std::unique_ptr<cli::Command> newAgentsCmd() {
  return newIntegrationsLifecycleCmd(std::string(in::kAgents));
}

}  // namespace vorlane::commands
