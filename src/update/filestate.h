#pragma once
// The four-state rule of a target that owns a set of paths: the content of
// each path is hashed before and after the target's writer runs, and the
// hashes decide between updated, skipped and missing.
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "update/report.h"

namespace vorlane::update {

/// The content hash of `path`: empty when its status cannot be read (absent,
/// a dangling link) or a file cannot be read; the lower-case hex SHA-256 of
/// a file's content (through links); for a directory, the SHA-256 of the
/// sorted lines "<relative path>:<SHA-256 of content>" of every readable
/// non-directory entry below it, joined by "\n" (an empty directory hashes
/// to the SHA-256 of the empty text, so it counts as present).
std::string hashPathContent(const std::string& path);

/// hashPathContent of each of `rels` under `dir`, in the same order.
std::vector<std::string> hashRelPaths(const std::string& dir, const std::vector<std::string>& rels);

/// Runs `writer` on `dir` and judges the target by the hashes of `rels`
/// before and after: nothing there and no install-missing → missing without
/// running the writer; a writer error → failed with its text; nothing there
/// before or after → missing; the same hashes → skipped; otherwise updated.
TargetResult runFileTarget(const std::string& id, const std::string& display,
                           const std::string& dir, const std::vector<std::string>& rels,
                           const std::function<Status(const std::string& dir)>& writer,
                           const UpdateOptions& options);

/// Runs `fn` with `dir` as the working directory and changes back afterwards
/// (also when `fn` throws); an error of the change back is ignored. Errors
/// of finding the current directory or entering `dir` come before `fn` runs.
Status withChdir(const std::string& dir, const std::function<Status()>& fn);

}  // namespace vorlane::update
