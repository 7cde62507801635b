#pragma once
#include <string>
#include <string_view>

namespace vorlane::config {

/// "~" alone becomes the home directory; a path starting with "~/" or "~\"
/// becomes the home directory joined with the rest and cleaned ("~/a/../b" →
/// "<home>/b", "~/" → "<home>"). Every other path ("~user/x" included), and
/// every path when the home directory cannot be determined, is returned
/// unchanged.
std::string ExpandPath(std::string_view path);

}  // namespace vorlane::config
