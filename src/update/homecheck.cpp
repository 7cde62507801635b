/*
 * Shared helpers for the home-directory targets: one turns pathguard's refusal of a path into a
 * failed result, one builds results, one writes a file after creating its directories when asked,
 * and one runs a whole-file target. WholeFileTarget uses the others in the order refuse, read,
 * compare, write.
 */
#include "update/homecheck.h"

#include "base/fs.h"
#include "base/path.h"
#include "harness/files.h"
#include "pathguard/guard.h"

namespace vorlane::update {

// Returns nothing when pathguard accepts the path; otherwise returns a failed result carrying
// pathguard's message, which callers hand back unchanged.
std::optional<TargetResult> rejectHarnessSymlink(const std::string& home, const std::string& target,
                                                 std::string_view id, std::string_view display) {
  Status s = pathguard::RejectAndReport(home, target);
  if (s.ok()) return std::nullopt;
  return TargetResult{std::string(id), std::string(kFailed), std::string(display),
                      s.error().message};
}

TargetResult Res(std::string_view id, std::string_view state, std::string_view display,
                 std::string message) {
  return {std::string(id), std::string(state), std::string(display), std::move(message)};
}

// Directories are created only when create_dir is set; replaceFile gets the home directory as its
// root.
Status WriteHomeFile(const std::string& home, const std::string& target, std::string_view text,
                     bool create_dir) {
  if (create_dir)
    if (Status s = fs::MkdirAll(path::Dir(target), 0755); !s.ok()) return s;
  return harness::replaceFile(home, target, text);
}

TargetResult WholeFileTarget(std::string_view id, std::string_view rel, std::string_view display,
                             std::string_view text, const std::string& home,
                             const UpdateOptions& options) {
  const std::string target = path::Join(home, rel);
  if (auto refused = rejectHarnessSymlink(home, target, id, display)) return *refused;
  Result<std::optional<std::string>> read = harness::readIfExists(target);
  if (!read.ok()) return Res(id, kFailed, display, read.error().message);
  const bool exists = read->has_value();
  if (!exists && !options.InstallMissing) return Res(id, kMissing, display);
  // An existing file equal to `text` byte for byte is skipped, also in a dry run.
  if (exists && **read == text) return Res(id, kSkipped, display);
  if (options.DryRun) return Res(id, kUpdated, display);
  if (Status s = WriteHomeFile(home, target, text, !exists); !s.ok())
    return Res(id, kFailed, display, s.error().message);
  return Res(id, kUpdated, display);
}

}  // namespace vorlane::update
