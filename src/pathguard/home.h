#pragma once
#include <string>

#include "base/error.h"

namespace vorlane::pathguard {

/// The user's home directory: HOME when set and not empty, otherwise the
/// account database entry of the current user (its error is passed on).
Result<std::string> Dir();

}  // namespace vorlane::pathguard
