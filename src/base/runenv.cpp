/*
 * Defines the program's replaceable outside inputs as global function objects and a string, each
 * set at start-up to the real system source. Tests can assign different functions to them. homeDir
 * prefers HOME and falls back to the account database; UserHomeDir reads HOME alone.
 */
#include "base/runenv.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/fs.h"
#include "base/process.h"

namespace vorlane::runenv {

namespace {

// Looks up the current uid with getpwuid_r. The buffer starts at the sysconf size hint, or 1024
// bytes when there is none, and doubles on ERANGE while it is below 1 MiB. For example, 1024 grows
// to 2048, 4096 and so on up to 1,048,576; an ERANGE at that size ends the loop and is reported as
// an error.
Result<std::string> accountHomeDir() {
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
  // A return code of 0 with no entry means the uid is not in the database, which is kNotFound and
  // not a lookup failure.
  if (found == nullptr)
    return MakeError("user: unknown userid " + std::to_string(uid), ErrorKind::kNotFound);
  // An empty home would turn every home path into one relative to the
  // current directory.
  if (pw.pw_dir == nullptr || pw.pw_dir[0] == '\0')
    return MakeError("user: no home directory for userid " + std::to_string(uid),
                     ErrorKind::kNotFound);
  return std::string(pw.pw_dir);
}

// The host name is chosen at compile time from the platform's predefined macros.
constexpr const char* kHostOS =
#if defined(_WIN32)
    "windows";
#elif defined(__APPLE__)
    "darwin";
#elif defined(__linux__)
    "linux";
#elif defined(__FreeBSD__)
    "freebsd";
#else
    "unknown";
#endif

}  // namespace

std::function<std::chrono::system_clock::time_point()> now = [] {
  return std::chrono::system_clock::now();
};
std::function<Result<std::string>()> getwd = [] { return fs::Getwd(); };
std::function<Result<std::string>()> homeDir = accountHomeDir;
std::function<bool()> stdinIsTerminal = [] { return process::IsTerminal(0); };
std::string hostOS = kHostOS;

Result<std::string> UserHomeDir() {
  const char* home = std::getenv("HOME");
  // Unlike homeDir, this never consults the account database.
  if (home == nullptr || home[0] == '\0') return MakeError("$HOME is not defined");
  return std::string(home);
}

}  // namespace vorlane::runenv
