#pragma once
// URLs as the commands that fetch and sync read them: parsed the way Go's
// net/url does (scheme lowered, percent escapes checked, the host and port
// validated), so that error texts and the parts a policy compares are the
// same whatever client sends the request.
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::net {

/// A parsed URL reference. Texts are as written unless said otherwise.
struct URL {
  std::string Scheme;    ///< lower case; empty for a relative reference
  std::string Opaque;    ///< what follows "scheme:" when it does not start with "/"
  std::string User;      ///< the user information before "@", escaped as written
  bool HasUser = false;  ///< true when an "@" introduced user information
  std::string Host;      ///< host or host:port, as written ("[::1]:8443")
  std::string Path;      ///< the path with its percent escapes decoded
  std::string RawPath;   ///< the path as written
  std::string RawQuery;  ///< without the "?"
  bool ForceQuery = false;  ///< a "?" with nothing after it
  std::string Fragment;  ///< without the "#", as written

  /// The host without its port and without the brackets of an IPv6 literal.
  std::string Hostname() const;
  /// The port after the host ("" when none is written).
  std::string Port() const;
  /// The URL written out again (user information included).
  std::string String() const;
};

/// Parses `raw`. Errors read `parse "<raw>": <reason>`, the reason being
/// one of "net/url: invalid control character in URL", "missing protocol
/// scheme", "first path segment in URL cannot contain colon", "net/url:
/// invalid userinfo", "missing ']' in host", "invalid port %q after host",
/// "invalid character %q in host name", "invalid URL escape %q".
Result<URL> ParseURL(std::string_view raw);

/// `u` with `elem` appended to its path after one "/", the result cleaned
/// lexically (a final "/" of `elem` kept); query and fragment stay.
URL JoinPath(const URL& u, std::string_view elem);

/// `u` as text for messages: its password, if any, replaced by "***".
std::string StripPassword(const URL& u);

}  // namespace vorlane::net
