/*
 * Defines `barrier <roadmap> --wave <n>`. The wave label is trimmed and checked locally, then
 * barrier::Evaluate runs the checks with its diagnostics on standard error, and the result is
 * printed as JSON or as control-escaped text. Setup and usage problems exit 2. A result other than
 * passed exits 1 after the report is printed, and a pass returns Ok.
 */
#include <ostream>

#include "barrier/barrier.h"
#include "base/text.h"
#include "commands/commands.h"
#include "roadmapdoc/waves.h"

namespace vorlane::commands {

namespace {

constexpr const char* kBarrierLong =
    "Evaluates one wave of a roadmap through five checks, always all five, in this order:\n"
    "  wave_headings        the roadmap has no malformed wave headings\n"
    "  mls_complete         every ML of the wave is marked complete\n"
    "  acceptance_evidence  every ML has met acceptance criteria\n"
    "  gates                every gate command the wave declares exits 0\n"
    "  validate             the governance validation reports no violation\n"
    "\n"
    "The barrier never invents a gate and never assumes a build tool: it runs only the\n"
    "commands of the wave's gates block, through sh, and only when the roadmap matches the\n"
    "one committed on origin/main (or --trust-local-gates is given).\n"
    "\n"
    "Exit status: 0 passed, 1 blocked, 2 usage or setup error.";

// A setup error: its text on standard error, nothing on standard output,
// status 2.
Error usageExit(const std::string& message) { return ExitError(2, "vorlane barrier: " + message); }

// Usage-kind errors from Evaluate become exit status 2 with the command's prefix; any other error
// is returned unchanged.
Status runBarrier(cli::Command& cmd, const barrier::Request& request, bool as_json) {
  Result<barrier::BarrierResult> result = barrier::Evaluate(request, cmd.Err());
  if (!result.ok()) {
    if (result.error().kind == ErrorKind::kUsage) return usageExit(result.error().message);
    return std::move(result).take_error();
  }
  if (as_json)
    cmd.Out() << barrier::FormatJSON(*result) << "\n";
  else
    cmd.Out() << text::EscapeControls(barrier::FormatText(*result));
  // The report is already on standard output when status 1 is returned, so a blocked wave still
  // shows which checks failed.
  if (result->status != barrier::kPassed) return ExitError(1);
  return Status::Ok();
}

}  // namespace

std::unique_ptr<cli::Command> newBarrierCmd() {
  auto c = cli::NewCommand(
      "barrier <roadmap> --wave <n>",
      "Deterministic wave-release barrier (wave_headings, mls_complete, acceptance_evidence, "
      "gates, validate)");
  c->long_text = kBarrierLong;
  c->args_check = cli::ExactArgs(1);
  c->flags.String("wave", 0, "",
                  "Wave label to evaluate (required, grammar: <integer>[-<suffix>], e.g. 2 or "
                  "2-bis)");
  c->flags.Bool("json", 0, false, "Emit the result document as JSON instead of the text report");
  c->flags.Bool("trust-local-gates", 0, false,
                "Trust the local roadmap content for gate execution without comparing to "
                "origin/main (used by the /vorlane:barrier slash command for WIP roadmaps)");
  c->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    // Every diagnostic from here on is the command's own.
    cmd.silence_errors = true;
    cmd.silence_usage = true;
    const std::string& raw = cmd.GetString("wave");
    // Surrounding spaces are dropped before the checks, so " 2 " is accepted as wave 2, while the
    // error message quotes the value as typed.
    const std::string wave = text::TrimSpace(raw);
    if (wave.empty()) return usageExit("--wave is required");
    if (!roadmapdoc::IsWaveLabel(wave))
      return usageExit("invalid --wave " + text::Quote(raw) + " — not a valid wave label");
    return runBarrier(cmd,
                      barrier::Request{args[0], wave, cmd.GetBool("trust-local-gates")},
                      cmd.GetBool("json"));
  };
  return c;
}

}  // namespace vorlane::commands
