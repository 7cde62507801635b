/*
 * Serves /api/file. fileHandler takes the path query parameter and joins it under the working
 * directory. It then checks the result against the configured document directories twice: first as
 * plain text, then with links resolved in both the target and the directories. unescape and
 * queryValue decode the query, buildAllowedDirs and buildRealAllowedDirs build the two directory
 * lists, and withinDirs does the prefix test.
 */
#include "serve/file.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "pathguard/guard.h"

namespace vorlane::serve {

namespace {

// Returns -1 for any character that is not a hex digit, which unescape treats as a malformed
// escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string> configuredDirs(const config::ProjectConfig& cfg) {
  std::vector<std::string> dirs = cfg.ADRDirs;
  dirs.push_back(cfg.REQDir);
  dirs.push_back(cfg.RoadmapDir);
  return dirs;
}

}  // namespace

std::optional<std::string> unescape(std::string_view s, bool plus_is_blank) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+' && plus_is_blank) {
      out += ' ';
    } else if (s[i] == '%') {
      // Needs two characters after the '%'; a trailing "%4" gives nothing rather than a partial
      // byte.
      if (i + 2 >= s.size()) return std::nullopt;
      const int a = hexValue(s[i + 1]), b = hexValue(s[i + 2]);
      if (a < 0 || b < 0) return std::nullopt;
      // "%2F" gives 2*16+15 = 47, the byte '/'; "%00" yields a NUL byte, which fileHandler rejects
      // later.
      out += static_cast<char>(a * 16 + b);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::optional<std::string> queryValue(std::string_view query, std::string_view key) {
  size_t start = 0;
  // Using <= lets an empty last pair be visited; after the final pair start becomes size()+1 and
  // the loop ends.
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view pair = query.substr(start, amp - start);
    start = amp + 1;
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    const size_t eq = pair.find('=');
    // The key is decoded too, so "p%61th" matches "path"; with no '=' the whole pair is the key
    // and the value is empty.
    const std::optional<std::string> k = unescape(pair.substr(0, eq), true);
    const std::optional<std::string> v =
        unescape(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    if (!k || !v || *k != key) continue;
    return v;
  }
  return std::nullopt;
}

std::vector<std::string> buildAllowedDirs(const std::string& wd,
                                          const config::ProjectConfig& cfg) {
  std::vector<std::string> out;
  for (const std::string& d : configuredDirs(cfg)) {
    std::string dir = path::Join(wd, path::Clean(d));
    // Cleaning before joining puts an absolute entry under wd, so "/abs/adr" becomes
    // "/w/p/abs/adr".
    if (pathguard::Beneath(wd, dir)) out.push_back(std::move(dir));
  }
  return out;
}

std::vector<std::string> buildRealAllowedDirs(const std::string& real_wd,
                                              const config::ProjectConfig& cfg) {
  std::vector<std::string> out;
  for (const std::string& dir : buildAllowedDirs(real_wd, cfg)) {
    Result<std::string> real = path::EvalSymlinks(dir);
    if (real.ok()) out.push_back(std::move(real).value());
  }
  return out;
}

bool withinDirs(const std::string& target, const std::vector<std::string>& dirs) {
  for (const std::string& d : dirs) {
    if (target == d) return true;
    // Appending "/" keeps "/w/p/docs/requests" from matching "/w/p/docs/req".
    const std::string prefix = d.ends_with("/") ? d : d + "/";
    if (target.starts_with(prefix)) return true;
  }
  return false;
}

Response fileHandler(const Request& req, const config::ProjectConfig& cfg) {
  const size_t q = req.target.find('?');
  const std::optional<std::string> param =
      q == std::string::npos ? std::nullopt : queryValue(std::string_view(req.target).substr(q + 1), "path");
  if (!param || param->empty()) return ErrorReply(400, "missing path parameter");

  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return ErrorReply(500, "internal error");
  // The parameter is always taken under the working directory, a leading
  // "/" included.
  const std::string target = path::Join(*wd, path::Clean(*param));
  // This lexical check comes first, so a path outside the directories gets 403 even when it does
  // not exist.
  if (!withinDirs(target, buildAllowedDirs(*wd, cfg))) return ErrorReply(403, "Forbidden");

  Result<std::string> realWd = path::EvalSymlinks(*wd);
  if (!realWd.ok()) return ErrorReply(500, "internal error");
  const std::vector<std::string> realDirs = buildRealAllowedDirs(*realWd, cfg);
  // No file name holds a NUL byte; the system calls would stop reading there.
  if (target.find('\0') != std::string::npos) return ErrorReply(404, "not found");
  Result<std::string> realTarget = path::EvalSymlinks(target);
  if (!realTarget.ok()) return ErrorReply(404, "not found");
  // This check compares link-resolved paths, so a link inside an allowed directory whose real
  // location lies outside every one is refused.
  if (!withinDirs(*realTarget, realDirs)) return ErrorReply(403, "Forbidden");

  Result<std::string> content = fs::ReadRegularFile(*realTarget);
  if (!content.ok()) return ErrorReply(500, "internal error");
  return Response{.status = 200,
                  .content_type = "text/plain; charset=utf-8",
                  .body = std::move(content).value()};
}

}  // namespace vorlane::serve
