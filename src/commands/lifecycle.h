#pragma once
// `vorlane agents` and `vorlane skills`: one command family built once per
// catalog kind. The values below are where the outside world (the user at a
// terminal, the identity wizard, the harness writers that run after an
// install) meets the commands; tests and later components replace them.
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/runenv.h"
#include "cli/command.h"
#include "forms/form.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/installer.h"
#include "integrations/models.h"
#include "integrations/plans.h"

namespace vorlane::commands {

/// Whether standard input is a terminal (the run's).
inline auto& stdinIsTerminal = runenv::stdinIsTerminal;

/// Asks where to install ("global" or "project"); `promptInstallScope`
/// unless replaced. `init` asks the same question.
extern std::function<Result<std::string>()> installScopePrompt;

/// What the identity wizard returns; callers read the identity file again
/// afterwards and use only the error.
struct IdentityWizardResult {
  identity::IdentityConfig identity;
  bool saved = false;
};

/// The interactive identity wizard (catalog, home directory);
/// `runIdentityWizard` on standard output unless replaced.
extern std::function<Result<IdentityWizardResult>(const integrations::Catalog&,
                                                  const std::string& home)>
    identityWizard;

/// Writes the governance rules block of one harness into the project root
/// (project root, target id); ids without an instruction file are passed
/// over. harness::InjectRulesForTool unless replaced.
extern std::function<Status(const std::string& project_root, const std::string& target)>
    injectRulesForTool;

/// Merges the guard and attention hook entries of these harnesses into the
/// project root. harness::InjectHooksForTools unless replaced.
extern std::function<Status(const std::string& project_root,
                            const std::vector<std::string>& targets)>
    injectHooksForTools;

/// The single-choice field of the scope question, starting on `initial`.
forms::Field installScopeSelect(const std::string& initial);

/// The scope question on the terminal: "global" preselected.
Result<std::string> promptInstallScope();

/// `word` with its first byte upper-cased (ASCII).
std::string Capitalized(std::string_view word);

/// `scope` itself when it is "project" or "global". Error: "invalid --scope
/// %q: use project or global". The default when the flag is absent is the
/// caller's.
Result<std::string> checkScope(const std::string& scope);

/// The configured agent models of `scope` (home directory, project
/// directory); the notice of config::ResolveAgentModels, when there is one,
/// goes to `err` with a newline.
Result<integrations::AgentModels> ModelsFor(std::ostream& err, const std::string& scope,
                                            const std::string& home,
                                            const std::string& project_dir);

/// Settles a given --identity-preset: "none" and "neutral" save nothing; a
/// preset is checked and saved under the home directory, which `home` is
/// asked for only then. Errors of the check and the save are wrapped as
/// "<op>: identidade invalida" and "<op>: falha ao gravar identidade".
Status applyIdentityPreset(const std::string& value, const std::string& op,
                           const std::function<Result<std::string>()>& home);

/// The surface `surface` of target `target` in `catalog`; null when either
/// is unknown.
const integrations::Surface* findSurface(const integrations::Catalog& catalog,
                                         std::string_view target, std::string_view surface);

/// "target=surface" texts as a map. Errors: "invalid --surface %q: expected
/// target=surface", "duplicate --surface for target %s".
Result<std::map<std::string, std::string>> parseSurfaceFlags(const std::vector<std::string>& list);

/// The lifecycle JSON document of `plans` (states read now), two-space
/// indented with <, > and & escaped, and a final newline.
Status printLifecycleOutput(std::ostream& out, const integrations::Catalog& catalog,
                            std::string_view kind,
                            const std::vector<integrations::PlannedArtifact>& plans,
                            const integrations::Manager& manager);

/// The command family for `kind` ("agents" or "skills").
std::unique_ptr<cli::Command> newIntegrationsLifecycleCmd(const std::string& kind);

/// `agents models`.
std::unique_ptr<cli::Command> newAgentModelsCmd();

/// The `third-party` subcommand of the family for `kind`; null while the
/// third-party commands are not part of the build.
std::unique_ptr<cli::Command> newThirdPartyCmd(const std::string& kind);

}  // namespace vorlane::commands
