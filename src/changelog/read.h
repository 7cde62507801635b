#pragma once
// Reading a project's CHANGELOG.md.
#include <string>

#include "base/error.h"

namespace vorlane::changelog {

/// The contents of `CHANGELOG.md` in `directory`. A missing file fails
/// (kNotExist) with "CHANGELOG.md not found — nothing to show"; any other
/// read failure is returned unchanged.
Result<std::string> Read(const std::string& directory);

}  // namespace vorlane::changelog
