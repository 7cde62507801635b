/*
 * Downloads third-party text over HTTPS through the net client. Fetch refuses bad and non-https
 * URLs before connecting. It then sets the time limit, a body cap one byte above kMaxFetchBytes, a
 * redirect policy and a want_body hook. On the response it checks the status, media type,
 * body-read error and size, in that order.
 */
#include "thirdparty/fetch.h"

#include <fmt/format.h>

#include "base/text.h"
#include "net/client.h"
#include "net/url.h"

namespace vorlane::thirdparty {

// Kept mutable so tests can shorten it; Fetch reads it into the options on each call.
std::chrono::milliseconds fetchTimeout{30000};

bool contentTypeAllowed(std::string_view value) {
  std::string media = text::TrimSpace(value);
  // Cuts at the first ';' (the whole value when there is none), then trims and lower-cases:
  // "Text/Markdown; charset=utf-8" becomes "text/markdown". An absent header gives "" and is
  // refused.
  media = text::ToLower(text::TrimSpace(std::string_view(media).substr(0, media.find(';'))));
  return media == "text/plain" || media == "text/markdown" || media == "text/x-markdown";
}

Result<std::string> Fetch(std::string_view url) {
  const std::string raw(url);
  Result<net::URL> parsed = net::ParseURL(raw);
  if (!parsed.ok()) {
    Error cause = std::move(parsed).take_error();
    return WrapError(fmt::format("invalid URL {}: {}", text::Quote(raw), cause.message), cause);
  }
  if (parsed->Scheme != "https")
    return MakeError(
        fmt::format("refused: URL scheme must be https, got {}", text::Quote(parsed->Scheme)));

  net::Options opts;
  opts.timeout = fetchTimeout;
  // One byte past the limit lets a body of exactly the limit pass, while a longer body is seen as
  // too long by the size check below.
  opts.max_body = kMaxFetchBytes + 1;
  opts.redirect = [](const net::URL& next, const std::vector<net::URL>& via) -> Status {
    // via holds the URLs already requested, the first one included: the third redirect finds three
    // there and is refused, so at most two are followed.
    if (via.size() >= 3) return MakeError("stopped after 3 redirects");
    if (next.Scheme != "https")
      return MakeError("redirect to non-https URL refused: " + next.String());
    return Status::Ok();
  };
  // Lets the client skip the body when the status or media type will be refused anyway; the same
  // conditions are checked again below to build the error messages.
  opts.want_body = [](const net::Response& head) {
    return head.status == 200 && contentTypeAllowed(net::HeaderValue(head.headers, "Content-Type"));
  };
  Result<net::Response> resp = net::Do({"GET", raw, {}, ""}, opts);
  if (!resp.ok()) return Wrap("fetch failed", std::move(resp).take_error());
  if (resp->status != 200)
    return MakeError(fmt::format("fetch failed: HTTP {} for {}", resp->status, raw));
  const std::string type = net::HeaderValue(resp->headers, "Content-Type");
  if (!contentTypeAllowed(type))
    return MakeError(fmt::format(
        "refused: unsupported Content-Type {} (allowed: text/plain, text/markdown, "
        "text/x-markdown)",
        text::Quote(type)));
  if (resp->body_error) return Wrap("failed to read response body", *resp->body_error);
  if (resp->body.size() > kMaxFetchBytes)
    return MakeError(fmt::format("refused: content exceeds {} bytes", kMaxFetchBytes));
  return std::move(resp->body);
}

}  // namespace vorlane::thirdparty
