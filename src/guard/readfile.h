#pragma once
// Reading files named by a hook payload or a project without ever waiting:
// a named pipe, a device or a directory, even one swapped in after a check,
// is refused instead of blocking the guard.
#include <cstddef>
#include <optional>
#include <string>

namespace vorlane::guard {

/// The content of `path` when it names a regular file (symbolic links
/// followed) smaller than `limit` bytes; at most `limit` bytes are read
/// even when the file grows meanwhile. The file is opened non-blocking,
/// without becoming the controlling terminal, and examined through its
/// descriptor. Nothing for anything else (missing, irregular, too large,
/// unreadable). `limit` 0 means no size limit.
std::optional<std::string> readRegularBounded(const std::string& path, size_t limit);

}  // namespace vorlane::guard
