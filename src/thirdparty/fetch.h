#pragma once
// The first gate of third-party text: downloading it over HTTPS under fixed
// limits. Nothing here writes files.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::thirdparty {

/// The largest text accepted, in bytes (2 MiB).
inline constexpr size_t kMaxFetchBytes = 2097152;

/// The time limit of one Fetch: connection, redirects, headers and body
/// together. Tests shorten it.
extern std::chrono::milliseconds fetchTimeout;

/// Whether a Content-Type value names text/plain, text/markdown or
/// text/x-markdown (parameters ignored, case and blanks too).
bool contentTypeAllowed(std::string_view value);

/// The body of an HTTPS GET of `url`, unchanged. At most two redirects are
/// followed, each to an https URL; the status must be 200 and the media
/// type allowed before the body is read, and the body may not exceed
/// kMaxFetchBytes (one byte more is read to tell). Errors: "invalid URL %q:
/// %w", "refused: URL scheme must be https, got %q", "fetch failed: %w"
/// (the client's error, which ends with "stopped after 3 redirects" or
/// "redirect to non-https URL refused: <url>" for a refused redirect),
/// "fetch failed: HTTP %d for %s", "refused: unsupported Content-Type %q
/// (allowed: text/plain, text/markdown, text/x-markdown)", "failed to read
/// response body: %w", "refused: content exceeds 2097152 bytes".
Result<std::string> Fetch(std::string_view url);

}  // namespace vorlane::thirdparty
