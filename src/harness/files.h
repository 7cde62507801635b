#pragma once
// Reading and writing the harness files: instruction files and hook files
// that the user shares with the system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::harness {

/// The content of the regular file `path`, or nothing when it does not
/// exist. Any other failure (a directory or a pipe in its place, no
/// permission) is an error naming the path.
Result<std::optional<std::string>> readIfExists(const std::string& path);

/// Replaces `target` (beneath `root`) with `data` through a temporary file
/// and a rename, so that a failure never leaves it half written: a new file
/// gets mode 0644, an existing one keeps its mode. The path guard's check
/// comes first; anything but a regular file at `target` is refused, and a
/// file the user made read-only stays refused.
Status replaceFile(const std::string& root, const std::string& target, std::string_view data);

/// The outcome of a run over several harnesses that goes on past a failing
/// one: success when `failures` is empty, else "partial: " and the failures
/// joined by "; ".
Status partialFailure(const std::vector<std::string>& failures);

}  // namespace vorlane::harness
