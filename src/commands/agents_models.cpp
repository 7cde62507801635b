// `vorlane agents models`: the model each agent's file carries per harness
// after an install in the global scope, and where the configured models
// come from.
#include <fmt/format.h>

#include "base/runenv.h"
#include "base/text.h"
#include "commands/lifecycle.h"
#include "config/agent_models.h"
#include "integrations/models.h"
#include "pathguard/home.h"

namespace vorlane::commands {

namespace in = integrations;

namespace {

constexpr const char* kModelsLong =
    "List the effective model identifier for each agent × target combination.\n"
    "\n"
    "The RESOLVED column shows what `vorlane agents install`/`update` would write into the\n"
    "generated artifact's model field. \"—\" means the target's format omits the model field\n"
    "(for example opencode and amazonq).\n"
    "\n"
    "Set model versions through agent_models in vorlane.yaml:\n"
    "\n"
    "    agent_models:\n"
    "      sonnet: \"4.6\"\n"
    "      opus: \"5\"\n"
    "\n"
    "Only the claude target takes agent_models into account; the other targets (codex, cursor,\n"
    "antigravity, gemini, kiro) use fixed mappings (see ADR-2026-08-21 §4).";

// Agent, tier and target are padded to 14, 8 and 12 columns with one space between them. The
// resolved model is left unpadded, and the row ends in a newline.
std::string Row(std::string_view agent, std::string_view tier, std::string_view target,
                std::string_view resolved) {
  return text::PadRight(agent, 14) + " " + text::PadRight(tier, 8) + " " +
         text::PadRight(target, 12) + " " + std::string(resolved) + "\n";
}

// Loads the catalog, the home directory and the working directory, wrapping each failure with what
// was being resolved. It then reports where agent_models came from, warns about suspect values and
// prints one row per agent and target pair.
Status executeAgentModels(cli::Command& cmd) {
  Result<in::Catalog> catalog = in::LoadCatalog();
  if (!catalog.ok()) return Wrap("loading catalog", std::move(catalog).take_error());
  Result<std::string> home = pathguard::Dir();
  if (!home.ok()) return Wrap("resolving home directory", std::move(home).take_error());
  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return Wrap("resolving working directory", std::move(wd).take_error());

  config::GlobalAgentModels global = config::LoadGlobalAgentModels(*home, *wd);
  in::AgentModels models;
  std::ostream& out = cmd.Out();
  std::ostream& err = cmd.Err();
  // Only the global source fills models. For every other source, models stays empty, so resolution
  // below works without configured versions. A warning on standard error says why, while standard
  // output gets a single "source:" line.
  switch (global.source) {
    case config::kAgentModelsGlobal:
      models = in::AgentModels(global.models.begin(), global.models.end());
      out << "source: ~/.vorlane/vorlane.yaml\n";
      break;
    case config::kAgentModelsProject:
      out << "source: vorlane.yaml do projeto (não vale para escopo global)\n";
      err << "vorlane: agents global: agent_models configurado em vorlane.yaml do projeto mas não "
             "vale para escopo global. Mova a chave para ~/.vorlane/vorlane.yaml.\n";
      break;
    case config::kAgentModelsMalformed:
      out << "source: arquivo global malformado\n";
      err << "vorlane: aviso: \"~/.vorlane/vorlane.yaml\" tem YAML malformado — config global de "
             "modelo ignorada; usando tier canônico.\n";
      break;
    default:
      out << "source: não configurado\n";
      err << "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — "
             "usando tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.\n";
      break;
  }
  // Since models is empty unless the source is global, these warnings can only come from the
  // global file.
  for (const auto& [tier, value] : models)  // std::map: ascending key order
    if (in::LooksLikeSuspectModelValue(value))
      err << fmt::format(
          "WARN: agent_models.{} = {} — not a version string and not a claude- model ID; will be "
          "written literally and may produce an invalid model identifier\n",
          tier, text::Quote(value));

  // The header is printed before any asset is read, so a failing asset leaves the header and the
  // earlier rows on standard output ahead of the error.
  out << Row("AGENT", "TIER", "TARGET", "RESOLVED");
  for (const in::Item& agent : catalog->Agents) {
    Result<std::string_view> asset = in::ReadAsset(agent);
    // One unreadable asset ends the whole command with its error.
    if (!asset.ok())
      return Wrap("reading asset for agent " + agent.ID, std::move(asset).take_error());
    const std::string tier = in::AgentTier(*asset);
    for (const in::Target& target : catalog->Targets) {
      const in::Surface* surface = in::DefaultAgentSurface(target);
      // A target without a default agent surface gets no row at all.
      if (surface == nullptr) continue;
      std::optional<std::string> model = in::ResolveAgentModel(
          tier, surface->Capabilities.Agents.Representation, target.ID, models);
      // An empty result from ResolveAgentModel prints as "—" in the RESOLVED column.
      out << Row(agent.ID, tier, target.ID, model ? *model : "—");
    }
  }
  return Status::Ok();
}

}  // namespace

std::unique_ptr<cli::Command> newAgentModelsCmd() {
  auto cmd = cli::NewCommand("models", "Show the resolved model each agent uses per target");
  cmd->long_text = kModelsLong;
  cmd->args_check = cli::NoArgs();
  cmd->run = [](cli::Command& c, const cli::Args&) { return executeAgentModels(c); };
  return cmd;
}

}  // namespace vorlane::commands
