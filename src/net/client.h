#pragma once
// The program's one HTTPS client. libcurl is loaded with dlopen the first
// time a request is made, never at start-up, so commands that do not fetch
// pay nothing for it. Redirects are followed here, not by libcurl, so that
// the caller's policy sees every hop before it is made.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "net/url.h"

namespace vorlane::net {

/// Header fields in the order they were written.
using Headers = std::vector<std::pair<std::string, std::string>>;

/// The first value of header `name` (compared without case); "" when absent.
std::string HeaderValue(const Headers& headers, std::string_view name);

/// One request. Only https URLs are sent.
struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;   ///< sent besides the client's own (a user agent)
  std::string body;  ///< sent with every method but GET
};

/// The reply that ended a request (the last hop's).
struct Response {
  int status = 0;
  std::string url;  ///< the URL that gave this reply
  Headers headers;
  std::string body;       ///< at most Options::max_body bytes
  bool truncated = false; ///< more than max_body bytes were on their way; the rest was not read
  /// Set when the status and headers arrived but reading the body failed
  /// (a reset connection, the time limit): `body` holds what came before.
  std::optional<Error> body_error;
};

/// Decides whether a redirect is followed: `next` is where it leads (as
/// libcurl resolved it), `via` the URLs requested so far, the first one
/// included. An error refuses it; its text ends the request's error.
using RedirectPolicy = std::function<Status(const URL& next, const std::vector<URL>& via)>;

/// How a request is made.
struct Options {
  /// The whole request: connection, every redirect, headers and body.
  std::chrono::milliseconds timeout{30000};
  /// Redirects (301, 302, 303, 307, 308 with a Location) are followed only
  /// when a policy is set and lets them through; without one the redirect
  /// reply itself is returned.
  RedirectPolicy redirect;
  /// At most this many body bytes are read.
  size_t max_body = static_cast<size_t>(-1);
  /// Asked once the status and headers of the final reply are known: false
  /// leaves its body unread. None: the body is read.
  std::function<bool(const Response& head)> want_body;
  /// How a URL is written in error texts; none: with its password hidden.
  std::function<std::string(const std::string& url)> redact;
};

/// Sends `req`, following redirects by `opts`. TLS certificates are always
/// verified, against SSL_CERT_FILE (and SSL_CERT_DIR) when set; proxies
/// come from the environment (https_proxy, HTTPS_PROXY, no_proxy), except
/// for loopback addresses; no cookies are kept. 301, 302 and 303 turn a
/// request other than GET into a GET without body; 307 and 308 repeat it
/// with its body; headers travel along, Authorization and Cookie only to
/// the same host. Errors read `<Method> "<url>": <reason>` (Go's form:
/// "Get", "Post"), the reason being libcurl's, the policy's, "timed out
/// after <d>" (kTimeout), or "libcurl is not available: <why>".
Result<Response> Do(const Request& req, const Options& opts = {});

/// The shared library loaded at the first request (loaded again when the
/// name changes; tests name one that is missing).
extern std::string libcurlName;

}  // namespace vorlane::net
