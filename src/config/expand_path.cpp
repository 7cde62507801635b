/*
 * Expands a leading tilde to the home directory and returns any other path, or any path when the
 * home lookup fails, as given.
 */
#include "config/expand_path.h"

#include "base/path.h"
#include "pathguard/home.h"

namespace vorlane::config {

std::string ExpandPath(std::string_view path) {
  bool alone = path == "~";
  bool prefixed = path.size() >= 2 && path[0] == '~' && (path[1] == '/' || path[1] == '\\');
  if (!alone && !prefixed) return std::string(path);
  auto home = pathguard::Dir();
  if (!home.ok()) return std::string(path);
  if (alone) return *home;
  return path::Join(*home, path.substr(2));
}

}  // namespace vorlane::config
