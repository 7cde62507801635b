/*
 * Registers `vorlane validate`, which runs the validator and prints its result either as text
 * lines or as one JSON document. The configuration is loaded only after validation, and only to
 * read the lenient setting. In both forms, warnings alone never fail the command, while any
 * violation returns the same localised error carrying the violation count.
 */
#include <ostream>
#include <string>

#include "commands/commands.h"
#include "config/config.h"
#include "i18n/i18n.h"
#include "validator/baseline.h"
#include "validator/result.h"
#include "validator/validator.h"

namespace vorlane::commands {

namespace {

// Shared by both output forms, so the error text depends only on the count.
Error violationsError(size_t count) {
  return MakeError(i18n::T("validate.violations", {"count", std::to_string(count)}));
}

Status runValidateText(cli::Command& cmd) {
  // If validation fails, its error is returned before the configuration is loaded. A Load failure
  // after a successful run also fails the command.
  auto run = validator::Validate();
  if (!run.ok()) return std::move(run).take_error();
  VORLANE_TRY(cfg, config::Load());
  std::ostream& out = cmd.Out();
  // Lenient mode without a date prints no banner at all.
  if (validator::IsLenient(cfg)) {
    std::string date = validator::LenientUntilDate(cfg);
    if (!date.empty())
      out << "[LENIENT MODE] " << i18n::T("validate.lenient_mode", {"date", date}) << "\n";
  }
  for (const std::string& w : run->warnings) out << "⚠  " << w << "\n";
  // Three outcomes: no violations and no warnings prints the ok line; warnings only prints their
  // count; any violation lists each one and fails.
  if (run->violations.empty()) {
    if (!run->warnings.empty())
      out << i18n::T("validate.warnings", {"count", std::to_string(run->warnings.size())}) << "\n";
    else
      out << i18n::T("validate.ok") << "\n";
    return Status::Ok();
  }
  for (const std::string& v : run->violations) out << "✗ " << v << "\n";
  return violationsError(run->violations.size());
}

Status runValidateJSON(cli::Command& cmd) {
  // This form is read by machines: its errors are printed bare.
  cmd.silence_errors = true;
  cmd.silence_usage = true;
  auto run = validator::ValidateTagged();
  if (!run.ok()) return std::move(run).take_error();
  VORLANE_TRY(cfg, config::Load());
  // The tagged violations and warnings come from ValidateTagged, and the lenient flag is carried
  // into the document rather than printed as a banner.
  validator::ValidateResult result =
      validator::BuildResultTagged(run->violations, run->warnings, validator::IsLenient(cfg));
  cmd.Out() << validator::formatResultJSON(result) << "\n";
  if (run->violations.empty()) return Status::Ok();
  return violationsError(run->violations.size());
}

}  // namespace

std::unique_ptr<cli::Command> newValidateCmd() {
  auto c = cli::NewCommand("validate", "");
  c->short_lazy = [] { return i18n::T("validate.description"); };
  c->flags.Bool("json", 0, false, "Output validation result as JSON");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    if (cmd.GetBool("json")) return runValidateJSON(cmd);
    return runValidateText(cmd);
  };
  return c;
}

}  // namespace vorlane::commands
