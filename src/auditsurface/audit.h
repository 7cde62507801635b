#pragma once
// The executable-surface audit of a git ref: everything is read from git's
// object database (`git show`, `git ls-tree`), nothing is checked out, and the
// work tree, the index and HEAD are left as they are. The audit names what
// would run or instruct an agent; it never judges a script.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auditsurface/report.h"

namespace vorlane::auditsurface {

/// The agent instruction files, in report order.
const std::vector<std::string>& instructionFilePaths();

/// The audit of `ref` in the repository whose top directory is `root`; `base`
/// is copied into the report. Nothing makes it fail: a missing file is
/// absent, a wiring file that does not parse becomes a "parse-error" tuple,
/// an unreadable script is "not-found". The ref is assumed to name a commit.
Report RunAuditSurface(const std::string& ref, const std::string& base, const std::string& root);

/// The content of `<ref>:<path>`, or nothing when git cannot show it.
std::optional<std::string> gitShow(const std::string& root, const std::string& ref,
                                   const std::string& path);

/// The paths (from the repository root) at or under `path` in `ref`, as
/// `ls-tree -r` lists them; none when the listing fails.
std::vector<std::string> gitLsTree(const std::string& root, const std::string& ref,
                                   const std::string& path);

/// The digest of the script at `scriptPath` in `ref`: "sha256:<hex>" or
/// "not-found", behind "symlink-><first target>|" when links lead to it; a
/// link chain ends in "not-supported" (absolute target),
/// "circular-not-supported" or "chain-not-supported" (more than 8 links).
std::string resolveScriptDigest(const std::string& root, const std::string& ref,
                                const std::string& scriptPath);

/// The first line of a husky hook that, trimmed, is neither empty nor a
/// comment (a shebang is one), trimmed; "" when there is none.
std::string extractHuskyCommand(std::string_view content);

}  // namespace vorlane::auditsurface
