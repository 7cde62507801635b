#pragma once
// `/api/file`: the text of one document, from inside the configured
// document directories only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// `s` with its %XX escapes decoded, and each '+' read as a blank when
/// `plus_is_blank` (a query component) or kept (a request path); nothing
/// for a malformed escape.
std::optional<std::string> unescape(std::string_view s, bool plus_is_blank);

/// The first value of `key` in a URL query ("a=1&b=2"), decoded ('+' is a
/// blank, %XX a byte). Pairs holding ";" or a malformed escape are skipped,
/// as are pairs with another key. Nothing when no pair has the key.
std::optional<std::string> queryValue(std::string_view query, std::string_view key);

/// The directories a document may come from: `wd` joined with each cleaned
/// `adr_dirs` entry, then with `req_dir` and `roadmap_dir`, keeping only
/// those strictly beneath `wd` (an entry that climbs out, or "." itself,
/// serves nothing).
std::vector<std::string> buildAllowedDirs(const std::string& wd,
                                          const config::ProjectConfig& cfg);

/// buildAllowedDirs under the link-resolved working directory `real_wd`,
/// each directory with its links resolved; directories that do not resolve
/// are dropped. A configured directory that is a link keeps working.
std::vector<std::string> buildRealAllowedDirs(const std::string& real_wd,
                                              const config::ProjectConfig& cfg);

/// True when `target` equals one of `dirs` or lies below one.
bool withinDirs(const std::string& target, const std::vector<std::string>& dirs);

/// `/api/file?path=<relative path>`: 400 "missing path parameter", 403
/// "Forbidden" outside the allowed directories (before or after resolving
/// links), 404 "not found", 500 "internal error"; else the file's bytes as
/// "text/plain; charset=utf-8".
Response fileHandler(const Request& req, const config::ProjectConfig& cfg);

}  // namespace vorlane::serve
