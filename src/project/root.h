#pragma once
// The project root: where a command that writes project files checks them.
#include <string>

#include "base/error.h"

namespace vorlane::project {

/// The working directory (the run's) with its symbolic links resolved; the
/// unresolved path when resolving fails. Fails only when the working
/// directory cannot be determined, with that error unchanged.
Result<std::string> Root();

}  // namespace vorlane::project
