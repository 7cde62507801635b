#pragma once
// The writers that only the project update runs: the surgical git-hook
// entry, the refresh of the discovery validate workflow, and the two ways it
// brings the project's Codex agents and skills to their current form.
#include <ostream>
#include <string>

#include "base/error.h"
#include "harness/scaffold_config.h"
#include "update/report.h"

namespace vorlane::update {

/// Makes sure the project's git hook runs `vorlane validate`, by
/// `settings.Hooks`: "husky" appends "\nvorlane validate\n" to
/// .husky/pre-commit (created 0755 when absent) unless the file already runs
/// it; "lefthook" appends a pre-commit block to lefthook.yml, or inserts the
/// command into its existing pre-commit block (the file replaced through a
/// temporary file, keeping its mode), unless "vorlane-validate:" or
/// "vorlane validate" is already there; any other value does nothing. Its
/// own lines, warnings included, go to `out`; the error is for callers that
/// want it (the update ignores it).
Status updateHooksSurgicalEntry(const std::string& dir, const harness::ScaffoldConfig& settings,
                                std::ostream& out);

/// Rewrites .github/workflows/vorlane-validate.yml under `dir` with the
/// current workflow text (the producer form in vorlane's own tree) when the
/// file exists; true when it was written. A file the path guard refuses is
/// left alone (the guard has said why on standard error) and gives false.
Result<bool> refreshDiscoverGitHubActionsWorkflowIfPresent(const std::string& dir);

/// The Codex step of the step report: refreshes every project-scope Codex
/// agent and skill already installed under `dir` (never installs one); a
/// hand-modified file is kept and reported "preservado". Problems are
/// printed as "  ⚠ Codex …" lines; only a failure to read the user's
/// identity is returned ("codex integration identity: <cause>").
Status updateDetectedCodexIntegrations(const std::string& dir, std::ostream& out);

/// The Codex target: updates the outdated project-scope Codex agents and
/// skills under `dir`, installs the missing ones with InstallMissing, leaves
/// current and hand-modified ones alone; the first error is returned.
Status codexProjectAgentsApply(const std::string& dir, const UpdateOptions& options);

}  // namespace vorlane::update
