/*
 * Reads CHANGELOG.md from a directory. Only the not-exist failure is replaced with a readable
 * message; every other read failure is passed on as is.
 */
#include "changelog/read.h"

#include "base/fs.h"
#include "base/path.h"

namespace vorlane::changelog {

Result<std::string> Read(const std::string& directory) {
  Result<std::string> data = fs::ReadRegularFileNamed(path::Join(directory, "CHANGELOG.md"));
  if (!data.ok() && data.error().kind == ErrorKind::kNotExist)
    return MakeError("CHANGELOG.md not found — nothing to show", ErrorKind::kNotExist);
  return data;
}

}  // namespace vorlane::changelog
