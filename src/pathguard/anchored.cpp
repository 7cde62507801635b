/*
 * Decides whether a path is anchored under POSIX or Windows rules: a leading '/', a UNC prefix
 * naming a real server and share, or a drive letter followed by a separator.
 */
#include "pathguard/anchored.h"

namespace vorlane::pathguard {

bool IsAnchored(std::string_view p) {
  if (p.empty()) return false;
  if (p[0] == '/') return true;
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    // A UNC path: \\server\share with a real server and a share.
    std::string_view rest = p.substr(2);
    size_t sep = rest.find('\\');
    if (sep == std::string_view::npos) return false;
    std::string_view server = rest.substr(0, sep);
    std::string_view share = rest.substr(sep + 1);
    return !server.empty() && server != "." && server != ".." && !share.empty() &&
           share[0] != '\\';
  }
  // c stays '\0' for paths shorter than three bytes, so letter is false and p[1], p[2] are never
  // read; "C:" is therefore not anchored.
  const char c = p.size() >= 3 ? p[0] : '\0';
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
}

}  // namespace vorlane::pathguard
