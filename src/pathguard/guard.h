#pragma once
// The containment check every writer of a project or home file passes:
// the target must lie beneath a trusted root, and no existing component
// on the way may be a symbolic link or another irregular entry.
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::pathguard {

/// The absolute, symbolic-link-free form of `dir`. Fails with "guard root
/// is empty" when `dir` is blank, and "guard root %q is not absolutizable:
/// <cause>" when it cannot be made absolute. When the links cannot be
/// resolved (the directory does not exist yet) the absolute path is
/// returned.
Result<std::string> ResolveRoot(std::string_view dir);

/// True when `p` lies strictly beneath `root` (both compared lexically
/// after cleaning). A path equal to the root is not beneath it.
bool Beneath(std::string_view root, std::string_view p);

/// Examines `target` and each existing parent up to and including `root`
/// with lstat; missing components are passed over. Fails (kRefused) with
/// "refusing reparse-point path %q (mode %v)" naming the first symbolic
/// link or irregular entry, with "path %q escapes root" when `target` is
/// not beneath `root`, and with the lstat error for any failure other than
/// "does not exist".
Status RejectSymlinks(const std::string& root, const std::string& target);

/// RejectSymlinks; on refusal prints "vorlane: refusing write to <target>:
/// <cause>" on standard error and returns "refusing write to <target>:
/// <cause>" (kRefused, wrapping the cause).
Status RejectAndReport(const std::string& root, const std::string& target);

/// The refusal for a writer without a verifiable root: prints
/// "vorlane: refusing write to <target>: cannot verify containment:
/// <cause>" on standard error and returns the same text without the
/// "vorlane: " prefix (kRefused, wrapping `cause`). Always an error.
Error RefuseUnverifiableRoot(const std::string& target, const Error& cause);

}  // namespace vorlane::pathguard
