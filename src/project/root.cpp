/*
 * Resolves the run's working directory through its symbolic links, falling back to the unresolved
 * path when resolution fails.
 */
#include "project/root.h"

#include "base/path.h"
#include "base/runenv.h"

namespace vorlane::project {

Result<std::string> Root() {
  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return wd;
  Result<std::string> resolved = path::EvalSymlinks(*wd);
  if (!resolved.ok()) return wd;
  return resolved;
}

}  // namespace vorlane::project
