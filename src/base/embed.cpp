/*
 * Looks up an embedded file by binary search over the path-sorted table.
 */
#include "base/embed.h"

#include <algorithm>

namespace vorlane::embed {

std::optional<std::string_view> Find(std::string_view path) {
  auto files = Files();
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const File& f, std::string_view p) { return f.path < p; });
  // lower_bound stops at the first path not below the key, so equality confirms the hit.
  if (it == files.end() || it->path != path) return std::nullopt;
  return it->data;
}

}  // namespace vorlane::embed
