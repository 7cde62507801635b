#pragma once
// The project update (`vorlane update`): without flags a fixed sequence of
// steps that re-applies the scaffold's current writers and prints a step
// report; with flags a list of named targets, each reported as updated,
// skipped, missing or failed, optionally on a throw-away copy of the files
// they own.
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "harness/scaffold_config.h"
#include "update/report.h"

namespace vorlane::update {

/// The error of both forms when the project has no vorlane.yaml.
inline constexpr std::string_view kNoProjectConfig =
    "vorlane.yaml não encontrado — execute vorlane init primeiro";

/// The step report for the project in `dir`, printed on `out`: the global
/// ADR directory registered first, then the header, the rules, hooks, Codex
/// agents and skills, scripts, .gitignore, CI files, git hook and prompts,
/// each step's "✓" or "⚠" line, "concluído" and the next-step hint. A failing
/// step only prints its warning. Errors: no vorlane.yaml, `dir` cannot be
/// entered ("não foi possível mudar para <dir>: <cause>"), a malformed
/// configuration, and an unreadable identity when the project uses Codex
/// ("codex integration update: codex integration identity: <cause>"). The
/// working directory is `dir` while the steps run and is restored on every
/// way out.
Status Update(const std::string& dir, std::ostream& out);

/// The project target ids declared for `settings`, in the order they run:
/// agent-rules, agent-hooks, codex-project-agents, validate-script,
/// ci-workflow (when CI is set and not "none", or the discovery workflow is
/// present), git-hooks (Hooks "husky" or "lefthook"), claude-commands.
std::vector<std::string> projectTargetIDs(const harness::ScaffoldConfig& settings,
                                          bool discover_workflow_present);

/// The display path of a project target.
std::string projectTargetPath(const std::string& id, const harness::ScaffoldConfig& settings);

/// The relative paths a dry run copies for the selected targets: vorlane.yaml,
/// each target's compared files and, for agent-hooks, the instruction files
/// that show a harness in use. Sorted, each once.
std::vector<std::string> buildSandboxInclusion(const std::vector<std::string>& selected,
                                               const harness::ScaffoldConfig& settings);

/// One target run on the files under `dir` (the project or the dry-run
/// copy); the writers' own lines go to `out`.
TargetResult runProjectTarget(const std::string& id, const std::string& dir,
                              const UpdateOptions& options, const harness::ScaffoldConfig& settings,
                              std::ostream& out);

/// The selected targets of the project in `dir`, run in declared order; with
/// DryRun on a private copy of the files they own ("vorlane-update-…" in the
/// temporary directory, removed on every way out), so the project is not
/// changed. Errors before any target runs: no vorlane.yaml, "loading
/// vorlane.yaml: <cause>", a malformed configuration, an undeclared target
/// id (UnknownHarnessTargetError), "preparing dry-run sandbox: <cause>".
Result<UpdateReport> UpdateProject(const std::string& dir, const UpdateOptions& options,
                                   std::ostream& out);

}  // namespace vorlane::update
