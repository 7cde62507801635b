#pragma once
// The five scripts the scaffold puts under scripts/: the local governance
// gate, the two sides of the attention signal and the two guard wrappers.
// The texts live here alone; the scaffold run, discovery, the project update
// and the scaffold doctor all take them from these functions.
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

/// scripts/vorlane-validate.sh for the settings: `vorlane validate`, then a
/// build check by `Backend` ("go", "java", "node" through `PkgManager`,
/// "python"; compared exactly) and by `Frontend` ("vue", "react",
/// "angular": `PkgManager`, "none" read as npm, then " run build").
std::string buildValidateScript(const harness::ScaffoldConfig& cfg);

/// The shorter scripts/vorlane-validate.sh that discovery writes (55 bytes):
/// the gate alone, under bash's strict mode.
std::string_view discoverValidateScriptTemplate();

/// scripts/vorlane-attention-signal.sh: run by a harness hook when the agent
/// turns to the user; writes <roadmap_dir>/.vorlane-attention.json.
std::string_view attentionSignalScriptTemplate();

/// scripts/vorlane-attention-cleanup.sh: run after the tool call; removes
/// the attention signal file.
std::string_view attentionCleanupScriptTemplate();

/// Writes scripts/vorlane-validate.sh beneath the project root (the working
/// directory, links resolved) and sets its mode to 0755 even when an older
/// file had another. Prints "  ✓ scripts/vorlane-validate.sh".
Status generateValidateScript(const harness::ScaffoldConfig& cfg, std::ostream& out);

/// The attention signal script, then the clean-up script, in `dir`'s
/// scripts/ ("" or "." for the project root), each 0755 after the write and
/// announced with its "  ✓ " line. Stops at the first error.
Status GenerateAttentionScripts(const std::string& dir, std::ostream& out);

/// scripts/vorlane-credential-guard.sh (hookspec's text) in `dir`, 0755.
Status GenerateCredentialGuardScript(const std::string& dir, std::ostream& out);

/// scripts/vorlane-git-branch-guard.sh (hookspec's text) in `dir`, 0755.
Status GenerateGitBranchGuardScript(const std::string& dir, std::ostream& out);

}  // namespace vorlane::scaffold
