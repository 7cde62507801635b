#pragma once
// What a route receives and answers, independent of the HTTP library, and
// the two reply forms every route uses.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vorlane::serve {

/// One request as the routes see it.
struct Request {
  std::string method;
  std::string target;               ///< as sent: the path and an optional "?query"
  std::optional<std::string> host;  ///< the Host header, when sent
};

/// One reply.
struct Response {
  int status = 200;
  std::string content_type;
  bool nosniff = false;  ///< X-Content-Type-Options: nosniff
  std::string body;
  bool operator==(const Response&) const = default;
};

/// Status 200, "application/json", `v` written compactly with <, > and &
/// escaped, and one newline.
Response JSONReply(const nlohmann::ordered_json& v);

/// `status`, "text/plain; charset=utf-8", nosniff, `message` and one newline.
Response ErrorReply(int status, std::string_view message);

/// 404 "404 page not found".
Response NotFound();

}  // namespace vorlane::serve
