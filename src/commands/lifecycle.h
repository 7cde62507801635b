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
#include <vector>

#include "base/error.h"
#include "base/runenv.h"
#include "cli/command.h"
#include "forms/form.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/installer.h"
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
