#pragma once
// The scaffold doctor: what the scaffold generated into a project compared
// with the texts this version would generate now (the writers' own texts):
// a generated file that is missing, differs or lost its execute bit, and a
// project that carries both GitHub gate workflows. It writes nothing; each
// finding names `vorlane update` or a manual step as its remedy.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "harness/scaffold_config.h"
#include "integrations/doctor.h"

namespace vorlane::scaffold {

/// The findings for the project in `dir`, sorted by destination (a path
/// relative to `dir`): the validate script (init's form for the settings
/// in vorlane.yaml, or discovery's), the four other scripts, the nine
/// prompts when .claude/commands/vorlane exists, the CI file that `ci`
/// names, the discovery workflow when present, and both gate workflows at
/// once. Empty when `dir` has no vorlane.yaml. The working directory is
/// `dir` while it runs and is restored afterwards. Errors: "scaffold doctor:
/// getwd: <cause>", "scaffold doctor: chdir <dir>: <cause>", a malformed
/// configuration.
Result<std::vector<integrations::DoctorFinding>> RunScaffoldDoctor(const std::string& dir);

/// One generated file at `path` (shown as `destination`) against
/// `expected`: nothing when it matches, or when it is absent and not
/// `required`; "scaffold-missing" when absent and required;
/// "scaffold-divergent" when it cannot be read or its bytes differ; with
/// `needs_exec`, "scaffold-wrong-mode" when the owner-execute bit is clear
/// (never on Windows).
std::optional<integrations::DoctorFinding> checkScaffoldArtifact(const std::string& path,
                                                                 const std::string& destination,
                                                                 std::string_view expected,
                                                                 bool required, bool needs_exec);

/// checkScaffoldArtifact for scripts/vorlane-validate.sh: required,
/// executable, and right when it equals init's form for `settings` or
/// discovery's form.
std::optional<integrations::DoctorFinding> checkValidateScriptArtifact(
    const std::string& path, const std::string& destination,
    const harness::ScaffoldConfig& settings);

/// True when the file at `path` (links followed) has the owner-execute bit.
bool execBitPresent(const std::string& path);

}  // namespace vorlane::scaffold
