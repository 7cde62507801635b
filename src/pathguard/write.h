#pragma once
// Writing files inside a trusted root.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::pathguard {

/// Replaces `target` through a temporary file in its directory
/// (".vorlane-tmp-" + random, opened without following links): mode set to
/// exactly `mode`, data written and synced, then renamed over `target`.
/// Refuses when an existing `target` is not a regular file. The temporary
/// file never survives a failure, and an interrupt, termination or hang-up
/// signal is held off until the replacement is done. No containment check:
/// for writers that ran one already.
Status AtomicWrite(const std::string& target, std::string_view data, mode_t mode);

/// RejectAndReport(root, target), then creates the missing parent
/// directories with mode 0700, then AtomicWrite. Readers see either the old
/// or the new file, never a partial one.
Status GuardedWrite(const std::string& root, const std::string& target,
                    std::string_view data, mode_t mode);

/// How AtomicWrite writes the data into its temporary file (fs::WriteAll:
/// 0 or the errno of the failed write); tests replace it to fail midway.
extern std::function<int(int fd, std::string_view data)> atomicWriteData;

/// How WriteInPlace opens its target.
enum class WriteMode {
  kTruncate,   ///< create, or replace whole (AtomicWrite) keeping the file's mode
  kExclusive,  ///< create; fails with kExist when the file exists
  kAppend,     ///< create or append (one write call, so a line lands whole)
};

/// RejectAndReport(root, target), then writes `target` directly. The final
/// component is opened without following a symbolic link and without
/// blocking; anything but a regular file is refused (kNotRegular) and
/// receives nothing. A file it creates gets exactly `mode`. The parent
/// directory must exist.
Status WriteInPlace(const std::string& root, const std::string& target,
                    std::string_view data, mode_t mode, WriteMode how);

}  // namespace vorlane::pathguard
