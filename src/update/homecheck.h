#pragma once
// What the home-directory file targets share: the containment check every
// one runs first, the result record, the write of a whole file, and the
// target for a file the system owns whole.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "update/report.h"

namespace vorlane::update {

/// The path guard's check of `target` beneath `home` (RejectAndReport with
/// the home directory as root: a symbolic link or an irregular entry on the
/// way, the home directory itself included, is refused and its line printed
/// on standard error). On refusal, the target's failed result with the
/// refusal text; nothing when the target may be written.
std::optional<TargetResult> rejectHarnessSymlink(const std::string& home, const std::string& target,
                                                 std::string_view id, std::string_view display);

/// One target's result.
TargetResult Res(std::string_view id, std::string_view state, std::string_view display,
                 std::string message = "");

/// Creates the file's folder (when `create_dir`) and writes `text` as a new
/// file, or replaces the file through a temporary file and a rename (its
/// mode kept), so that a failure never leaves it empty or half written.
Status WriteHomeFile(const std::string& home, const std::string& target, std::string_view text,
                     bool create_dir);

/// The file `rel` under `home`, which the system writes whole as `text`:
/// failed when the guard refuses it or it cannot be read; missing when it
/// is absent and `options` does not install what is missing; skipped when
/// it already holds `text`; otherwise written (not in a dry run) and
/// updated, or failed with the write's error.
TargetResult WholeFileTarget(std::string_view id, std::string_view rel, std::string_view display,
                             std::string_view text, const std::string& home,
                             const UpdateOptions& options);

}  // namespace vorlane::update
