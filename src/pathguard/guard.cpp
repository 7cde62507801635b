/*
 * Keeps writes inside a root. ResolveRoot makes the root absolute and link-free, and Beneath
 * compares paths lexically. RejectSymlinks walks from the target up to the root with lstat,
 * refusing links, unknown entry kinds and escapes. RejectAndReport and RefuseUnverifiableRoot turn
 * a refusal into a kRefused error and also print it on standard error.
 */
#include "pathguard/guard.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"

namespace vorlane::pathguard {

namespace {

// True for entry kinds a write must never pass through: symbolic links and
// types that are neither regular, directory, pipe, socket nor device.
bool IsReparse(mode_t m) {
  switch (m & S_IFMT) {
    case S_IFREG: case S_IFDIR: case S_IFIFO: case S_IFSOCK: case S_IFBLK: case S_IFCHR:
      return false;
    default:
      return true;  // S_IFLNK and anything unknown
  }
}

void Report(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

Result<std::string> ResolveRoot(std::string_view dir) {
  if (text::TrimSpace(dir).empty()) return MakeError("guard root is empty");
  Result<std::string> abs = path::Abs(dir);
  if (!abs.ok()) {
    std::string msg = "guard root " + text::Quote(dir) + " is not absolutizable: " +
                      abs.error().message;
    return WrapError(std::move(msg), std::move(abs).take_error());
  }
  // A failed resolve is not an error: the absolute path from above is returned instead.
  Result<std::string> resolved = path::EvalSymlinks(*abs);
  if (resolved.ok()) return std::move(resolved).value();
  return std::move(abs).value();
}

bool Beneath(std::string_view root, std::string_view p) {
  // A relative result of "..", or one starting with "../", means p lies outside, and "." means p
  // equals root. For "/r" and "/r/..a" the result is "..a", which is inside.
  Result<std::string> rel = path::Rel(path::Clean(root), path::Clean(p));
  if (!rel.ok()) return false;
  const std::string& r = *rel;
  if (r == "." || r == "..") return false;
  if (r.compare(0, 3, "../") == 0) return false;
  return !path::IsAbs(r);
}

Status RejectSymlinks(const std::string& root, const std::string& target) {
  std::string p = target;
  // The walk starts at the target itself, so a target that is a link is refused too. It ends only
  // after the root string itself has been examined, so a root given through a link is refused.
  for (;;) {
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) {
      if (IsReparse(st.st_mode)) {
        return MakeError("refusing reparse-point path " + text::Quote(p) + " (mode " +
                             fs::ModeString(st.st_mode) + ")",
                         ErrorKind::kRefused);
      }
    } else if (errno != ENOENT) {
      return fs::ErrnoError("lstat", p, errno);
    }
    if (p == root) return Status::Ok();
    std::string parent = path::Dir(p);
    // parent == p means Dir can climb no further. Checking p, not parent, against root catches a
    // target outside the root, and also a path such as the root with a trailing '/', which never
    // equals root.
    if (parent == p || !Beneath(root, p))
      return MakeError("path " + text::Quote(target) + " escapes root", ErrorKind::kRefused);
    p = std::move(parent);
  }
}

Status RejectAndReport(const std::string& root, const std::string& target) {
  Status st = RejectSymlinks(root, target);
  if (st.ok()) return st;
  Error cause = std::move(st).take_error();
  std::string text = "refusing write to " + target + ": " + cause.message;
  Report("vorlane: " + text + "\n");
  // The cause stays wrapped while the kind is forced to kRefused, even when the cause was an lstat
  // failure.
  Error e = WrapError(std::move(text), std::move(cause));
  e.kind = ErrorKind::kRefused;
  return e;
}

Error RefuseUnverifiableRoot(const std::string& target, const Error& cause) {
  std::string text = "refusing write to " + target + ": cannot verify containment: " + cause.message;
  Report("vorlane: " + text + "\n");
  Error e = WrapError(std::move(text), cause);
  e.kind = ErrorKind::kRefused;
  return e;
}

}  // namespace vorlane::pathguard
