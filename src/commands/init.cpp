// `vorlane init`: the questionnaire (or its defaults without a terminal),
// the scaffold run and the installation of the chosen AI tools.
#include "commands/init.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/lifecycle.h"
#include "forge/resolve.h"
#include "forms/run.h"
#include "harness/scaffold_config.h"
#include "i18n/i18n.h"
#include "identity/identity.h"
#include "identity/presets.h"
#include "integrations/catalog.h"
#include "integrations/installer.h"
#include "integrations/plans.h"
#include "pathguard/home.h"
#include "scaffold/next_steps.h"
#include "scaffold/scaffold.h"

namespace vorlane::commands {

namespace in = integrations;

namespace {

// Feeds only the --forge help text; the flag's value is checked by forge::validateForge in
// runInit, not against this list.
const std::vector<std::string>& forgeNames() {
  static const std::vector<std::string> kNames = {"github", "gitlab", "bitbucket", "azure"};
  return kNames;
}

// Each value is the name --ai-tools takes and installAITools receives, and the label is what the
// tools question shows. This order is the order offered and the order of any preselection.
const std::vector<forms::Option>& aiToolOptions() {
  static const std::vector<forms::Option> kTools = {
      {"Claude Code", "claude"}, {"OpenAI Codex", "codex"},
      {"Gemini CLI", "gemini"},  {"Google Antigravity", "antigravity"},
      {"Cursor", "cursor"},      {"GitHub Copilot", "copilot"},
      {"Windsurf", "windsurf"},  {"Amazon Q Developer", "amazonq"},
      {"OpenCode", "opencode"},  {"Kiro", "kiro"},
  };
  return kTools;
}

// Keyed by the backendLang answer values. Any other language yields no options, and selectField
// then starts the question on "". For example, "go" gives four frameworks with "stdlib" last.
std::vector<forms::Option> backendFrameworks(const std::string& backend) {
  if (backend == "go")
    return {{"Gin", "gin"},
            {"Echo", "echo"},
            {"Fiber", "fiber"},
            {"Standard library (net/http)", "stdlib"}};
  if (backend == "java")
    return {{"Spring Boot", "spring-boot"}, {"Quarkus", "quarkus"}, {"Micronaut", "micronaut"}};
  if (backend == "node")
    return {{"Express", "express"}, {"Fastify", "fastify"}, {"NestJS", "nestjs"}, {"Koa", "koa"}};
  if (backend == "python")
    return {{"FastAPI", "fastapi"}, {"Django", "django"}, {"Flask", "flask"}};
  return {};
}

/// A select starting on its first option, as the terminal form does.
forms::Field selectField(std::string key, std::vector<forms::Option> options) {
  // With no options the select starts on the empty value rather than failing.
  std::string first = options.empty() ? "" : options.front().value;
  // The title comes from the catalogue key "init.prompt.<key>", so every key passed here, such as
  // "backendFramework", needs a translation.
  return forms::Select(key, i18n::T("init.prompt." + key), std::move(options), std::move(first));
}

/// The question groups of the first form; 1: name and type, 2: front end,
/// 3: back end, 4: hooks, CI and forge, 5: AI tools.
enum Group { kGroupProject, kGroupFrontend, kGroupBackend, kGroupTooling, kGroupTools };

// Groups are addressed by the Group enum, so their indices must stay in step with it:
// runInteractive asks IsHidden(kGroupFrontend) and IsHidden(kGroupBackend) and reads their values
// only when they are visible.
forms::Form mainForm(const std::string& forge_default, const std::vector<std::string>& tools) {
  forms::Form form;
  // Five slots, one per Group value, filled by index below.
  form.groups.resize(5);
  form.groups[kGroupProject].fields = {
      forms::Input("projectName", i18n::T("init.prompt.projectName")),
      selectField("projectType", {{"Full-stack (frontend + backend)", "fullstack"},
                                  {"Frontend only", "frontend"},
                                  {"Backend only", "backend"},
                                  {"Governance only (no build stack)", "governance"}}),
  };
  form.groups[kGroupFrontend].fields = {
      selectField("frontendStack",
                  {{"React / Next.js", "react"}, {"Vue", "vue"}, {"Angular", "angular"}}),
      selectField("pkgManager",
                  {{"npm", "npm"}, {"pnpm", "pnpm"}, {"yarn", "yarn"}, {"bun", "bun"}}),
  };
  // Evaluated against the current answers. A "backend" or "governance" project hides the front-end
  // questions, and runInteractive then ignores whatever values they still hold.
  form.groups[kGroupFrontend].hidden = [](const forms::Form& f) {
    const std::string type = f.Value("projectType");
    return type == "backend" || type == "governance";
  };
  form.groups[kGroupBackend].fields = {
      selectField("backendLang", {{"Go", "go"},
                                  {"Java / Spring Boot", "java"},
                                  {"Node.js", "node"},
                                  {"Python", "python"}}),
  };
  // The mirror rule: "frontend" and "governance" hide the back-end language, so a governance
  // project hides both groups.
  form.groups[kGroupBackend].hidden = [](const forms::Form& f) {
    const std::string type = f.Value("projectType");
    return type == "frontend" || type == "governance";
  };
  // The forge select is built directly rather than through selectField because it starts on
  // forge_default, not on its first option. The first option's empty value means auto-detect, and
  // no forge key is written.
  form.groups[kGroupTooling].fields = {
      selectField("gitHooks", {{"husky", "husky"}, {"lefthook", "lefthook"}, {"None", "none"}}),
      selectField(
          "ci",
          {{"GitHub Actions", "github-actions"}, {"GitLab CI", "gitlab-ci"}, {"None", "none"}}),
      forms::Select("forge", i18n::T("init.prompt.forge"),
                    {{"Auto-detect (omit key)", ""},
                     {"GitHub", "github"},
                     {"GitLab", "gitlab"},
                     {"Bitbucket", "bitbucket"},
                     {"Azure DevOps", "azure"}},
                    forge_default),
  };
  // --ai-tools preselects the tools it names.
  std::vector<std::string> preselected;
  // Walking the offered options rather than the flag keeps their order and drops unknown names.
  // For example, "cursor,bogus" preselects only "cursor".
  for (const forms::Option& o : aiToolOptions())
    if (std::find(tools.begin(), tools.end(), o.value) != tools.end())
      preselected.push_back(o.value);
  form.groups[kGroupTools].fields = {
      forms::MultiSelect("aiTools", i18n::T("init.prompt.aiTools"), aiToolOptions(), preselected),
  };
  return form;
}

/// The forge the forge question starts on: the flag's value when given,
/// else what the origin remote or the CI files of `dir` say, else none.
std::string forgeDefault(cli::Command& cmd, const std::string& dir) {
  // An explicit --forge wins over anything found in the repository.
  if (cmd.Changed("forge")) return cmd.GetString("forge");
  // A lookup error is not reported: the question then simply starts on auto-detect.
  Result<forge::Resolution> r = forge::ResolveFromRepo("", "", dir);
  // A source of "none" means nothing in `dir` named a forge.
  if (r.ok() && r->source != "none") return r->forge;
  return "";
}

/// `t` plus `days` calendar days in local time (same time of day).
std::chrono::system_clock::time_point addCalendarDays(std::chrono::system_clock::time_point t,
                                                      int days) {
  // Works on broken-down local time because days are counted on the local calendar, not as
  // multiples of 86400 seconds.
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  struct tm tm {};
  localtime_r(&secs, &tm);
  // mktime normalises an out-of-range day. For example, 5 March plus 30 is 35 March, which becomes
  // 4 April.
  tm.tm_mday += days;
  // -1 lets mktime decide daylight saving for the new date, so the wall-clock time is kept across
  // a change.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Only with --brownfield: it turns brownfield mode on and sets the lenient period to end 30 local
// calendar days after runenv::now().
void applyBrownfield(cli::Command& cmd, harness::ScaffoldConfig& cfg) {
  if (!cmd.GetBool("brownfield")) return;
  cfg.BrownfieldMode = true;
  cfg.LenientUntil = addCalendarDays(runenv::now(), 30);
}

// A failing getwd yields "". The non-terminal path then leaves the project name empty.
std::string workingDir() {
  Result<std::string> wd = runenv::getwd();
  return wd.ok() ? *wd : "";
}

// The order is main form, identity wizard, follow-up questions, scaffold, scope question, tool
// install. Every failing question returns before the scaffold, so an aborted run writes nothing
// into the project.
Status runInteractive(cli::Command& cmd, const std::string& home, bool identity_known) {
  const std::string dir = workingDir();
  forms::Form form = mainForm(forgeDefault(cmd, dir), cmd.GetStringList("ai-tools"));
  // A failing or aborted form ends the run with its status.
  if (Status s = forms::showForm(form); !s.ok()) return s;

  // The wizard runs only when no preset was given and no identity file exists. An unset
  // identityWizard skips it, and only its failure matters here.
  if (!identity_known) {
    // The catalog is loaded here only for the wizard; installAITools loads its own.
    VORLANE_TRY(catalog, in::LoadCatalog());
    if (identityWizard) {
      Result<IdentityWizardResult> w = identityWizard(catalog, home);
      if (!w.ok()) return std::move(w).take_error();
    }
  }

  harness::ScaffoldConfig cfg;
  cfg.ProjectName = form.Value("projectName");
  cfg.ProjectType = form.Value("projectType");
  // Answers left in a hidden group are dropped, so a backend-only project gets no Frontend or
  // PkgManager.
  if (!form.IsHidden(kGroupFrontend)) {
    cfg.Frontend = form.Value("frontendStack");
    cfg.PkgManager = form.Value("pkgManager");
  }
  if (!form.IsHidden(kGroupBackend)) cfg.Backend = form.Value("backendLang");
  cfg.Hooks = form.Value("gitHooks");
  cfg.CI = form.Value("ci");
  // The flag also preset the question, but even if the user moves off it, the flag's value is what
  // gets written.
  cfg.Forge = cmd.Changed("forge") ? cmd.GetString("forge") : form.Value("forge");

  // The commit-reference question is asked only when hooks are chosen and defaults to no. Without
  // hooks, RequireReqInCommit keeps its default.
  if (cfg.Hooks != "none") {
    forms::Form confirm;
    confirm.groups.push_back({{forms::Confirm(
        "require_req_in_commit", i18n::T("init.prompt.require_req_in_commit"), false)}});
    if (Status s = forms::showForm(confirm); !s.ok()) return s;
    cfg.RequireReqInCommit = confirm.Confirmed("require_req_in_commit");
  }
  // Backend is set only when the back-end group was visible. The framework list depends on that
  // answer, so it is a separate form shown after the main one.
  if (!cfg.Backend.empty()) {
    forms::Form framework;
    framework.groups.push_back({{selectField("backendFramework", backendFrameworks(cfg.Backend))}});
    if (Status s = forms::showForm(framework); !s.ok()) return s;
    cfg.BackendFramework = framework.Value("backendFramework");
  }
  applyBrownfield(cmd, cfg);

  // Scaffolding comes before the tools, so a scaffold failure installs nothing.
  if (Status s = scaffold::Scaffold(cfg, cmd.Out(), cmd.Err()); !s.ok()) return s;

  const std::vector<std::string> tools = form.Chosen("aiTools");
  // Used only when tools were chosen. The scope question is asked just then, and installAITools
  // does nothing for an empty list.
  std::string scope = "global";
  if (!tools.empty()) {
    Result<std::string> chosen = installScopePrompt();
    if (!chosen.ok()) return std::move(chosen).take_error();
    scope = *chosen;
  }
  if (Status s = installAITools(tools, dir, scope, cmd.Out(), cmd.Err()); !s.ok()) return s;
  cmd.Out() << i18n::T("init.success") << "\n";
  // Only the interactive path prints the architect next steps.
  scaffold::PrintArchitectNextSteps(dir, cmd.Out());
  return Status::Ok();
}

// Asks nothing: a governance-only project named after the working directory, npm, no hooks or CI,
// and the --ai-tools tools installed globally. No identity wizard runs here.
Status runWithoutTerminal(cli::Command& cmd) {
  const std::string dir = workingDir();
  harness::ScaffoldConfig cfg;
  cfg.ProjectType = "governance";
  // path::Base takes the last component, so "/work/shop" gives "shop".
  cfg.ProjectName = dir.empty() ? "" : path::Base(dir);
  cfg.PkgManager = "npm";
  cfg.Hooks = "none";
  cfg.CI = "none";
  // An empty flag leaves Forge empty, the same auto-detect choice as the form's first option.
  cfg.Forge = cmd.GetString("forge");
  applyBrownfield(cmd, cfg);
  if (Status s = scaffold::Scaffold(cfg, cmd.Out(), cmd.Err()); !s.ok()) return s;
  if (Status s = installAITools(cmd.GetStringList("ai-tools"), dir, "global", cmd.Out(), cmd.Err());
      !s.ok())
    return s;
  cmd.Out() << i18n::T("init.success") << "\n";
  return Status::Ok();
}

// Home is resolved first because both the preset and the identity-file check need it.
Status runInit(cli::Command& cmd, const cli::Args&) {
  Result<std::string> home = pathguard::Dir();
  if (!home.ok())
    return Wrap("init: nao foi possivel resolver o diretorio home", std::move(home).take_error());
  const bool preset_given = cmd.Changed("identity-preset");
  // The preset is saved before identity_known is computed, so a preset that writes an identity
  // keeps the wizard away.
  if (preset_given)
    if (Status s = applyIdentityPreset(cmd.GetString("identity-preset"), "init",
                                       [&]() -> Result<std::string> { return *home; });
        !s.ok())
      return s;
  // An invalid --forge fails before any question or file write.
  if (const std::string& f = cmd.GetString("forge"); !f.empty())
    if (Status s = forge::validateForge(f); !s.ok()) return s;
  // Any given preset counts as known, even one that saves no identity file, such as "neutral".
  const bool identity_known = preset_given || identity::identityFileExists(*home);
  // A terminal on stdin picks the questionnaire; otherwise the fixed defaults are used.
  if (runenv::stdinIsTerminal()) return runInteractive(cmd, *home, identity_known);
  return runWithoutTerminal(cmd);
}

}  // namespace

Status installAITools(const std::vector<std::string>& tools, const std::string& dir,
                      const std::string& scope, std::ostream& out, std::ostream& err) {
  // Returns before loading the catalog or resolving home, so an empty selection cannot fail.
  if (tools.empty()) return Status::Ok();
  VORLANE_TRY(catalog, in::LoadCatalog());
  VORLANE_TRY(home, pathguard::Dir());
  // The identity is loaded after any wizard or preset has run, so it sees what they wrote.
  Result<identity::IdentityConfig> ident = identity::LoadIdentity(home);
  if (!ident.ok())
    return Wrap("instalando AI tools: identidade invalida", std::move(ident).take_error());
  // Models depend on scope and project; any notice from their resolution goes to `err`.
  VORLANE_TRY(models, ModelsFor(err, scope, home, dir));

  std::vector<in::PlannedArtifact> plans;
  // Plans are built once for agents and once for skills with the same request fields, then joined,
  // so agent destinations are listed and installed ahead of skill ones.
  for (const char* kind : {"agents", "skills"}) {
    in::PlanRequest req;
    req.Kind = kind;
    req.Targets = tools;
    req.Scope = scope;
    req.Identity = *ident;
    req.AgentModels = models;
    Result<std::vector<in::PlannedArtifact>> kind_plans = in::BuildPlans(catalog, req);
    if (!kind_plans.ok()) return Wrap("configurando AI tools", std::move(kind_plans).take_error());
    plans.insert(plans.end(), kind_plans->begin(), kind_plans->end());
  }

  out << fmt::format("Destino ({}):\n", scope);
  for (const in::PlannedArtifact& p : plans) out << "  " << p.Destination << "\n";

  in::Manager manager;
  manager.ProjectRoot = dir;
  manager.Home = home;
  manager.Warn = [&err](const std::string&, const std::string& message) { err << message << "\n"; };
  // One mutation installs both kinds; its failure stops before any rules or hooks are written.
  if (Result<in::MutationResult> done = manager.mutate(plans, false, in::MutationOp::kInstall);
      !done.ok())
    return Wrap("instalando AI tools", std::move(done).take_error());

  // Rules go into `dir` whatever the scope. The first tool that fails ends the call with a wrapped
  // error naming that tool.
  for (const std::string& tool : tools)
    if (Status s = injectRulesForTool(dir, tool); !s.ok())
      return Wrap(fmt::format("instalando AI tools: regras auxiliares de {}", tool),
                  std::move(s).take_error());
  // The check lines appear only once every tool's rules were written.
  for (const std::string& tool : tools) out << fmt::format("  ✓ {} agents and skills\n", tool);
  // A hook failure is reported on `err` only; the call still succeeds.
  if (Status s = injectHooksForTools(dir, tools); !s.ok())
    err << "  ⚠ agent hooks: " << s.error().message << "\n";
  return Status::Ok();
}

std::unique_ptr<cli::Command> newInitCmd() {
  auto c = cli::NewCommand("init", "");
  // Lazy, so the description is translated when help is shown, not when the command is built.
  c->short_lazy = [] { return i18n::T("init.description"); };
  c->flags.Bool("brownfield", 0, false, "Adopt governance gradually (lenient mode for 30 days)");
  c->flags.StringList("ai-tools", 0, {},
                      "AI tools to configure (claude,codex,gemini,antigravity,cursor,copilot,"
                      "windsurf,amazonq,opencode,kiro)");
  // "none" and "neutral" lead the help list, followed by the named presets.
  std::vector<std::string> presets = {"none", "neutral"};
  for (const std::string& p : identity::PresetNames()) presets.push_back(p);
  c->flags.String("identity-preset", 0, "none",
                  "Agent identity preset: " + text::Join(presets, ", "));
  c->flags.String("forge", 0, "", "Forge platform: " + text::Join(forgeNames(), ", "));
  c->run = runInit;
  return c;
}

}  // namespace vorlane::commands
