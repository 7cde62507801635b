#pragma once
// The set-up choices an already scaffolded project records in vorlane.yaml,
// as the project update and the scaffold doctor read them back.
#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

/// The settings from the process-wide configuration (config::Load): only
/// Hooks, CI, Backend, Frontend and PkgManager, from the top-level keys
/// hooks, ci, backend, frontend and pkg_manager; every other field keeps its
/// empty value (agent_conventions is not copied). Load's error (a malformed
/// file) is returned as it is.
Result<harness::ScaffoldConfig> loadUpdateConfig();

}  // namespace vorlane::scaffold
