// `vorlane update` and `vorlane update harness`: re-apply the current
// templates and report every target as updated, skipped, missing or failed.
#include <fmt/format.h>

#include <ostream>

#include "base/runenv.h"
#include "commands/commands.h"
#include "update/harness.h"
#include "update/project.h"
#include "update/report.h"
#include "update/stdout.h"

namespace vorlane::commands {

namespace {

// Long help for `vorlane update`. The work it describes is done by update::Update and
// update::UpdateProject, not in this file.
constexpr const char* kUpdateLong =
    "Re-apply the current vorlane templates to a project initialised with\n"
    "`vorlane init` or `vorlane discover --init`.\n"
    "\n"
    "This is a project-scope operation: it never changes global state (your home\n"
    "directory). It updates:\n"
    "  - the governance rules block in every detected agent configuration file\n"
    "  - scripts/vorlane-validate.sh\n"
    "  - the CI workflow (.github/workflows/vorlane-gate.yml or .gitlab-ci-vorlane.yml)\n"
    "  - existing Codex agent and skill deployments of the project (missing ones\n"
    "    are not installed)\n"
    "  - the historical Claude slash commands under .claude/commands/vorlane/\n"
    "  - the git hooks, surgically ensuring that `vorlane validate` is present\n"
    "\n"
    "The global Claude compatibility skill and globally installed Codex agent and\n"
    "skill deployments are updated by `vorlane update harness` instead, once per\n"
    "machine and without a project. Other agent and skill integrations are updated\n"
    "with `vorlane agents update` and `vorlane skills update`.\n"
    "\n"
    "--dry-run, --json, --targets and --install-missing report the same four-state\n"
    "model (updated/skipped/missing/failed) as `vorlane update harness`, over a JSON\n"
    "document whose scope is \"project\" (see docs/cli-parity.md).";

constexpr const char* kUpdateHarnessLong =
    "Re-apply the current vorlane templates to every global-scope artifact already\n"
    "installed in your home directory (the historical Claude compatibility skill and\n"
    "globally installed Codex agent and skill deployments).\n"
    "\n"
    "It never requires vorlane.yaml or a project working directory and never touches\n"
    "anything inside the current repository: that is the job of `vorlane update`.\n"
    "A target that is not installed is reported as \"missing\" and left alone unless\n"
    "--install-missing is passed explicitly. A harness with nothing installed\n"
    "reports every target \"missing\" and exits 0.";

// Both commands register the same four flags, so OptionsFrom and RenderReport can read them from
// either command.
void AddUpdateFlags(cli::Command& cmd) {
  cmd.flags.Bool("dry-run", 0, false, "Compute and report target states without writing anything");
  cmd.flags.Bool("json", 0, false, "Emit the result document as JSON instead of the text report");
  cmd.flags.StringList("targets", 0, {},
                       "Comma-separated subset of target ids (unknown id is a usage error)");
  cmd.flags.Bool("install-missing", 0, false, "Also install targets currently reported as missing");
}

// Positional braces: the order must follow UpdateOptions' members. --json is not among them,
// because only RenderReport and the caller look at it.
update::UpdateOptions OptionsFrom(const cli::Command& cmd) {
  return {cmd.GetBool("dry-run"), cmd.GetStringList("targets"), cmd.GetBool("install-missing")};
}

/// Prints the report as the flags ask and turns failed targets into the
/// command's error.
Status RenderReport(cli::Command& cmd, const update::UpdateReport& report,
                    std::string_view command_name) {
  // Set first, so it covers every return below, including the failed-target error.
  cmd.silence_usage = true;
  if (cmd.GetBool("json"))
    cmd.Out() << update::toUpdateResultDoc(report) << "\n";
  else
    update::printUpdateReportText(cmd.Out(), report);
  // The full report is printed before failures are counted. For example, with two failed targets
  // the command returns "vorlane update harness: 2 target(s) failed" after printing all targets.
  if (int failed = update::countFailed(report.Targets); failed > 0)
    return MakeError(fmt::format("{}: {} target(s) failed", command_name, failed));
  return Status::Ok();
}

std::unique_ptr<cli::Command> newUpdateHarnessCmd() {
  auto cmd = cli::NewCommand(
      "harness", "Update vorlane-managed artifacts already installed in the user's global harness");
  cmd->long_text = kUpdateHarnessLong;
  cmd->args_check = cli::NoArgs();
  AddUpdateFlags(*cmd);
  cmd->run = [](cli::Command& c, const cli::Args&) -> Status {
    // UpdateHarness gets the error stream, not Out(), so whatever it writes there stays apart from
    // the report.
    VORLANE_TRY(report, update::UpdateHarness(OptionsFrom(c), c.Err()));
    return RenderReport(c, report, "vorlane update harness");
  };
  return cmd;
}

}  // namespace

std::unique_ptr<cli::Command> newUpdateCmd() {
  auto cmd = cli::NewCommand("update", "Update vorlane-managed artifacts in the current project");
  cmd->long_text = kUpdateLong;
  AddUpdateFlags(*cmd);
  // No argument check: a word that names no subcommand is ignored.
  cmd->run = [](cli::Command& c, const cli::Args&) -> Status {
    // An unknown working directory becomes "", which is passed on as the project directory.
    const std::string dir = runenv::getwd().value_or("");
    const update::UpdateOptions options = OptionsFrom(c);
    const bool json = c.GetBool("json");
    // With none of --dry-run, --json, --targets or --install-missing, the plain Update path runs
    // and renders no report. Any one of them, for example `vorlane update --dry-run`, switches to
    // UpdateProject and the four-state report.
    if (!options.DryRun && !json && options.Targets.empty() && !options.InstallMissing)
      return update::Update(dir, c.Out());
    // Starts as an error, so if `run` is never invoked, "no report" is what the command returns.
    Result<update::UpdateReport> report = MakeError("no report");
    auto run = [&]() -> Status {
      report = update::UpdateProject(dir, options, c.Out());
      return Status::Ok();
    };
    // With --json the writers' own lines must not mix with the document.
    (void)(json ? update::silenceStdout(run) : run());
    // silenceStdout's own Status is discarded; success is judged only from `report`.
    if (!report.ok()) return std::move(report).take_error();
    return RenderReport(c, *report, "vorlane update");
  };
  cmd->Add(newUpdateHarnessCmd());
  return cmd;
}

}  // namespace vorlane::commands
