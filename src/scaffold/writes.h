#pragma once
// Small file operations the generated-file writers share: every one checks
// its target beneath the root with the path guard first and follows no link.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace vorlane::scaffold {

/// Checks `root`/`rel` with the path guard, then creates it and its missing
/// parents with mode 0755. The guard's refusal and the system's error are
/// returned unchanged.
Status ensureDir(const std::string& root, std::string_view rel);

/// Sets the mode of the regular file `path` to exactly `mode`, without
/// following a symbolic link at `path`.
Status setMode(const std::string& path, mode_t mode);

/// The content of the file `path` beneath `root` (checked with the path guard
/// first), or nothing when it does not exist. An entry that exists but cannot
/// be read as a regular file is an error: a writer that keeps what the user
/// wrote must not take it for an empty file. A guard refusal comes back as
/// it is.
Result<std::optional<std::string>> readIfPresent(const std::string& root, const std::string& path);

/// Changes the process back to the directory `to` when destroyed; an empty
/// `to` (where the process was could not be found) changes nothing, and a
/// failed change back is ignored. The caller changes away itself, with its
/// own error texts.
class ChdirBack {
 public:
  explicit ChdirBack(std::string to) : to_(std::move(to)) {}
  ~ChdirBack();
  ChdirBack(const ChdirBack&) = delete;
  ChdirBack& operator=(const ChdirBack&) = delete;

 private:
  std::string to_;
};

}  // namespace vorlane::scaffold
