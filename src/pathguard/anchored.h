#pragma once
#include <string_view>

namespace vorlane::pathguard {

/// Whether `p` is anchored on any platform, so that it does not depend on
/// the current directory: "/..." , "\\server\share..." with a real server
/// and share, or a drive letter followed by ":\" or ":/".
bool IsAnchored(std::string_view p);

}  // namespace vorlane::pathguard
