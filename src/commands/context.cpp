/*
 * Registers `vorlane context`, whose run only hands the --format value and the command's output
 * stream to generators::GetContext; this file does not check the format value itself.
 */
#include "commands/commands.h"
#include "generators/context.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newContextCmd() {
  auto c = cli::NewCommand("context", "Print governance context for LLM consumption");
  c->long_text =
      "Collect ADRs, REQs and Roadmaps from the project, run validate,\n"
      "compute a governance score and print the result in Markdown (default) or JSON format.\n"
      "\n"
      "Useful as system-prompt context for AI agents:\n"
      "  vorlane context --format=md | pbcopy\n"
      "  vorlane context --format=json > context.json";
  c->flags.String("format", 0, "md", "Output format: md or json");
  // Positional words are accepted and ignored.
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    return generators::GetContext(cmd.GetString("format"), cmd.Out());
  };
  return c;
}

}  // namespace vorlane::commands
