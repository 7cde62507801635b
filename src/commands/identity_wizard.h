#pragma once
// The identity wizard: the user names the agent roles on a terminal, from a
// themed preset or one by one, confirms the summary and the identity file
// is written. Its pieces are separate so that tests drive each one through
// the replaceable form function.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "commands/lifecycle.h"
#include "forms/form.h"
#include "identity/identity.h"
#include "integrations/catalog.h"

namespace vorlane::commands {

/// What one pass of the form leads to.
enum class IdentityOutcome { kNeutral = 0, kAskAgain = 1, kSaved = 2 };

/// The twelve entries of the preset menu, label and value, in menu order.
std::vector<forms::Option> identityPresetOptions();

/// The record for a preset choice: "custom" from the typed names (each
/// slugified: "identidade customizada invalida para %q: %w"), anything else
/// from Preset (its error unchanged); the nickname set on it.
Result<identity::IdentityConfig> buildIdentityConfig(
    const std::string& preset, const std::vector<std::string>& roles,
    const std::map<std::string, std::string>& custom_names, const std::string& nickname);

/// The form key of a role's custom name.
std::string customNameKey(const std::string& role);

/// One text field per role, titled "<agent name> — <agent description>",
/// with `help` under it, validated as typed: a name must slugify, and not
/// to the slug of an earlier role ("slug %q duplicado com o agente %q").
/// Error: the internal fault when a role has no catalog agent.
Result<forms::Group> buildCustomIdentityGroup(const integrations::Catalog& catalog,
                                              const std::string& help,
                                              const std::vector<std::string>& roles,
                                              std::function<bool(const forms::Form&)> hidden);

/// Prints the summary (a row per role, the nickname when set) on `out`
/// and asks for confirmation, starting on "no".
Result<bool> confirmIdentitySelection(std::ostream& out, const integrations::Catalog& catalog,
                                      const std::vector<std::string>& roles,
                                      const identity::IdentityConfig& cfg);

/// What a pass of answers gives.
struct IdentitySelection {
  identity::IdentityConfig identity;
  IdentityOutcome outcome = IdentityOutcome::kNeutral;
};

/// The answers of one pass turned into an outcome: neutral for an empty or
/// "neutral" choice; otherwise the record is built and validated
/// ("identidade invalida: %w"), confirmed (a "no" asks again) and saved
/// under `home` ("falha ao gravar identidade: %w").
Result<IdentitySelection> resolveIdentitySelection(
    const std::string& home, const std::string& preset, const std::vector<std::string>& roles,
    const std::string& nickname, const std::map<std::string, std::string>& custom_names,
    const std::function<Result<bool>(const identity::IdentityConfig&)>& confirm);

/// The whole wizard, passes repeated until the user chooses neutral or
/// confirms; the summary goes to `out`.
Result<IdentityWizardResult> runIdentityWizard(const integrations::Catalog& catalog,
                                               const std::string& home, std::ostream& out);

}  // namespace vorlane::commands
