#pragma once
// `vorlane configure`: a wizard that writes a sparse vorlane.yaml holding
// only the answers that differ from the built-in defaults (config/writer).
#include "base/error.h"
#include "base/runenv.h"
#include "config/writer.h"

namespace vorlane::commands {

/// The working directory `configure` writes into (the run's).
inline auto& configureWorkingDir = runenv::getwd;

}  // namespace vorlane::commands
