#pragma once
// Reading the files a hook payload names without ever waiting or flooding:
// only regular files below a size limit are read, and never more than it.
#include <cstddef>
#include <optional>
#include <string>

namespace vorlane::guard {

/// The content of `path` when it names a regular file (symbolic links
/// followed) smaller than `limit` bytes when opened; at most `limit` bytes
/// are read even when it grows meanwhile. Opened through
/// fs::OpenRegularFile, so a named pipe or a device, even one swapped in
/// after a check, is refused rather than waited on. Nothing for anything
/// else (missing, irregular, too large, unreadable).
std::optional<std::string> readRegularBounded(const std::string& path, size_t limit);

}  // namespace vorlane::guard
