/*
 * Defines `baseline`. It runs every validation without the baseline filter, saves all violations
 * and warnings through SaveBaseline, and then prints both counts. A failing run returns its error
 * unchanged. A failing save is wrapped with context, and nothing is printed.
 */
#include <fmt/format.h>

#include <ostream>

#include "commands/commands.h"
#include "validator/baseline.h"
#include "validator/validator.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newBaselineCmd() {
  auto c = cli::NewCommand("baseline",
                           "Grava snapshot das violations atuais em .vorlane-baseline.json");
  c->long_text =
      "Executa todas as validações e salva o resultado como baseline.\n"
      "O validate subsequente reportará somente violations novas em relação ao baseline.\n"
      "Commite .vorlane-baseline.json no repositório para documentar o passivo aceito.";
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // The unfiltered run: the baseline records everything, and a broken
    // baseline file can always be rewritten.
    auto run = validator::ValidateUnfiltered();
    if (!run.ok()) return std::move(run).take_error();
    Status saved = validator::SaveBaseline(run->violations, run->warnings);
    if (!saved.ok()) return Wrap("erro ao salvar baseline", std::move(saved).take_error());
    // The counts are printed only after the save succeeded, so they match what was written.
    cmd.Out() << fmt::format("Baseline gravado: {} violations, {} warnings\n",
                             run->violations.size(), run->warnings.size());
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
