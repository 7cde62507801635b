#pragma once
// The workflow text of .github/workflows/vorlane-validate.yml. Discovery
// writes it, the project update refreshes it and the scaffold doctor compares
// the installed file with it, so all three share this one text.
#include <string>

namespace vorlane::scaffold {

/// The validate workflow: with `producer` (vorlane's own source tree, see
/// IsProducerModule) it builds vorlane from the checked-out source; otherwise
/// it builds this build's release (tag "v" + version) from vorlane's source
/// repository. Job id `governance-go-install` in both forms.
std::string ValidateWorkflowYAML(bool producer = false);

}  // namespace vorlane::scaffold
