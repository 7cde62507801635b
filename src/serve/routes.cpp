/*
 * Dispatches a request. The Host header check runs first; then the path before any '?' goes
 * through unescape, and a failure there is answered with 400. The decoded path is matched:
 * "/static/" names come from the embedded store, exact API paths go to their handlers, and "/"
 * returns the embedded index page. Matching uses the decoded path, so escaped slashes or dots
 * reach the static checks already decoded.
 */
#include "serve/routes.h"

#include <optional>

#include "base/embed.h"
#include "serve/attention.h"
#include "serve/board.h"
#include "serve/chain.h"
#include "serve/file.h"
#include "serve/host.h"
#include "serve/metrics.h"

namespace vorlane::serve {

namespace {

constexpr std::string_view kStaticPrefix = "/static/";

// An embedded page file by name. Only plain names below static/ are looked
// up: an empty, "." or ".." element never reaches the rest of the store.
Response staticFile(std::string_view name) {
  size_t start = 0;
  // Checks each slash-separated element. For example, "css/app.css" passes, while "a//b", "../x",
  // "x/" and "" each hold an empty or dot element and get 404.
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      return NotFound();
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // The store is searched only once every element has passed.
  std::optional<std::string_view> data = embed::Find("static/" + std::string(name));
  if (!data) return NotFound();
  return Response{.status = 200,
                  .content_type = std::string(contentTypeFor(name)),
                  .body = std::string(*data)};
}

}  // namespace

std::string_view contentTypeFor(std::string_view name) {
  const size_t dot = name.rfind('.');
  // Only the text after the last dot decides, with case counting. "a.HTML" or a name with no dot
  // is sent as application/octet-stream.
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot);
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/vnd.microsoft.icon";
  return "application/octet-stream";
}

Response Route(const Request& req, const Snapshot& snap) {
  // This runs before any path is looked at, and a request with no Host header is refused too when
  // the check is on.
  if (snap.require_loopback_host && !(req.host && IsLoopbackHostHeader(*req.host)))
    return ErrorReply(403, "Forbidden");
  const std::string_view target = req.target;
  // With no '?', find gives npos and substr keeps the whole target.
  const std::string_view rawPath = target.substr(0, target.find('?'));
  const std::optional<std::string> decoded = unescape(rawPath, false);
  if (!decoded) return ErrorReply(400, "400 Bad Request");
  const std::string& p = *decoded;

  if (p.starts_with(kStaticPrefix)) return staticFile(std::string_view(p).substr(kStaticPrefix.size()));
  if (p == "/api/board") return boardHandler(req, snap.cfg);
  if (p == "/api/chain") return chainHandler(req, snap.cfg);
  if (p == "/api/metrics") return metricsHandler(req, snap.cfg);
  if (p == "/api/file") return fileHandler(req, snap.cfg);
  if (p == "/api/attention") return attentionHandler(req, snap.cfg);
  // No route checks the method, so any method gets the same answer.
  if (p != "/") return NotFound();
  std::optional<std::string_view> page = embed::Find("static/index.html");
  if (!page) return ErrorReply(500, "index.html not found");
  return Response{
      .status = 200, .content_type = "text/html; charset=utf-8", .body = std::string(*page)};
}

}  // namespace vorlane::serve
