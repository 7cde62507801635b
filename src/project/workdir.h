#pragma once
// Where configured paths lead relative to the working directory: the
// containment check of `req_dir` and the outside-the-project test. The
// working directory is looked up through the run's getwd (runenv).
#include <optional>
#include <string>

#include "base/error.h"

namespace vorlane::project {

/// `p` (absolute or relative) with its symbolic links resolved. When `p`
/// does not exist, its deepest existing ancestor is resolved and the
/// missing components are appended to it again, in order; when not even
/// the root resolves, `p` unchanged.
std::string resolvePhysical(const std::string& p);

/// Succeeds when `req_dir` (expanded with ExpandPath, taken relative to the
/// physical working directory) resolves physically inside the working
/// directory. Fails with "req_dir <%q> resolves outside project root — path
/// traversal refused", or with the two working-directory errors.
Status checkREQDirContained(const std::string& req_dir);

/// The working directory in the form isOutsideDir compares against, looked
/// up once for callers that test many paths; nothing when it is unknown.
std::optional<std::string> absoluteCWD();

/// True when the expanded `p` lies outside `abs_cwd` (from absoluteCWD;
/// relative paths are taken against it), or when its relative path cannot
/// be computed; false when `abs_cwd` is nothing (the working directory
/// unknown), so every path then counts as inside.
bool isOutsideDir(const std::optional<std::string>& abs_cwd, const std::string& p);

}  // namespace vorlane::project
