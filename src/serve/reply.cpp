/*
 * Builds the two reply forms: JSON with status 200, and plain-text errors marked nosniff. Each
 * body ends in one newline, and NotFound is just ErrorReply with 404.
 */
#include "serve/reply.h"

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace vorlane::serve {

Response JSONReply(const nlohmann::ordered_json& v) {
  return Response{.status = 200,
                  .content_type = "application/json",
                  .body = json::Write(v, json::Style{.indent = false, .escape_html = true}) + "\n"};
}

Response ErrorReply(int status, std::string_view message) {
  return Response{.status = status,
                  .content_type = "text/plain; charset=utf-8",
                  .nosniff = true,
                  .body = std::string(message) + "\n"};
}

Response NotFound() { return ErrorReply(404, "404 page not found"); }

}  // namespace vorlane::serve
