#pragma once
// The roots against which the document writers check their targets, and
// the order of steps of every guarded write of a new document.
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/runenv.h"

namespace vorlane::generators {

/// The working-directory lookup of `projectRoot` (the run's).
inline auto& projectRootGetwd = runenv::getwd;

/// The working directory with its symbolic links resolved; the unresolved
/// path when resolving fails. Fails only when the working directory cannot
/// be determined: "projectRoot: <cause>".
Result<std::string> projectRoot();

/// Where an ADR writer checks its files.
struct ADRGuard {
  std::string root;  ///< the guard root
  std::string dir;   ///< the ADR directory as the guard sees it
};

/// The guard paths of an ADR directory. Absolute: `dir` is its cleaned form
/// D, `root` the project root when D lies strictly beneath it, else D itself
/// (a global ADR directory is its own root); never fails. Relative: `root`
/// is the project root and `dir` the root joined with `adrDir`; fails with
/// "resolving project root for adrDir <%q adrDir>: <cause>".
Result<ADRGuard> adrGuardPaths(const std::string& adrDir);

/// The first steps of writing a new document: RejectAndReport(root,
/// checked), whose refusal (kRefused) is returned unchanged, then `dir` is
/// created with its missing parents, mode 0755, and its error returned
/// unchanged. `checked` is the guarded form of `dir`, or a probe name inside
/// it that is never created.
Status PrepareDocumentDir(const std::string& root, const std::string& checked,
                          const std::string& dir);

/// The last steps: RejectAndReport(root, file), then `text` written to
/// `file` with mode 0644, created exclusively (kExist when a file of that
/// name exists; it is left as it was). `file` is absolute, beneath `root`.
Status WriteNewDocument(const std::string& root, const std::string& file, std::string_view text);

}  // namespace vorlane::generators
