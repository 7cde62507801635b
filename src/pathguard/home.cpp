#include "pathguard/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/fs.h"

namespace vorlane::pathguard {

Result<std::string> Dir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home);
  const uid_t uid = ::getuid();
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 1024);
  struct passwd pw;
  struct passwd* found = nullptr;
  int rc;
  while ((rc = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found)) == ERANGE &&
         buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (rc != 0)
    return MakeError("user: lookup userid " + std::to_string(uid) + ": " + fs::ErrnoText(rc));
  if (found == nullptr)
    return MakeError("user: unknown userid " + std::to_string(uid), ErrorKind::kNotFound);
  // An empty home would turn every home path into one relative to the
  // current directory.
  if (pw.pw_dir == nullptr || pw.pw_dir[0] == '\0')
    return MakeError("user: no home directory for userid " + std::to_string(uid),
                     ErrorKind::kNotFound);
  return std::string(pw.pw_dir);
}

}  // namespace vorlane::pathguard
