#pragma once
// The route table: which handler answers a request, and the checks every
// request passes first.
#include <string_view>

#include "config/config.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// What every request is answered with: the configuration read at start,
/// and whether the Host header must name the loopback interface.
struct Snapshot {
  config::ProjectConfig cfg;
  /// Set when the server listens on a loopback address: a request whose
  /// Host header names anything but localhost or a loopback address is
  /// refused (403), so a web page cannot reach the server through a name
  /// that it rebinds to 127.0.0.1.
  bool require_loopback_host = false;
};

/// The content type the static route sends for a file name.
std::string_view contentTypeFor(std::string_view name);

/// The reply to `req`, whatever its method: "/" the page, "/static/<name>"
/// an embedded page file, the five API paths exactly (a query allowed), and
/// 404 "404 page not found" for anything else.
Response Route(const Request& req, const Snapshot& snap);

}  // namespace vorlane::serve
