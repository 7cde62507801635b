/*
 * Reads and replaces harness files. Reading maps only a missing file to an empty result. Replacing
 * runs the path guard first, then refuses targets that are not regular files or not writable, and
 * only then writes atomically.
 */
#include "harness/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::harness {

Result<std::optional<std::string>> readIfExists(const std::string& path) {
  Result<std::string> data = fs::ReadRegularFileNamed(path);
  if (data.ok()) return std::optional<std::string>(std::move(data).value());
  // Only kNotExist counts as absence; every other read error is passed on unchanged.
  if (data.error().kind == ErrorKind::kNotExist) return std::optional<std::string>();
  return std::move(data).take_error();
}

Status replaceFile(const std::string& root, const std::string& target, std::string_view data) {
  if (Status s = pathguard::RejectAndReport(root, target); !s.ok()) return s;
  struct stat st;
  // lstat does not follow links, so a link at target is seen as non-regular and refused.
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return fs::ErrnoError("lstat", target, errno);
    return pathguard::AtomicWrite(target, data, 0644);
  }
  if (!S_ISREG(st.st_mode))
    return MakeError("refusing to write non-regular file " + text::Quote(target) + " (mode " +
                         fs::ModeString(st.st_mode) + ")",
                     ErrorKind::kNotRegular);
  // Replacing the file by rename would get past a read-only mode that
  // writing into it would not.
  if (::access(target.c_str(), W_OK) != 0) return fs::ErrnoError("open", target, errno);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  return pathguard::AtomicWrite(target, data, st.st_mode & 07777);
}

Status partialFailure(const std::vector<std::string>& failures) {
  if (failures.empty()) return Status::Ok();
  return MakeError("partial: " + text::Join(failures, "; "));
}

}  // namespace vorlane::harness
