#pragma once
#include <string>
#include <string_view>

namespace vorlane::thirdparty {

/// `url` without its user information (name and password) and with a
/// non-empty query replaced by "[redacted]"; everything else is kept as
/// written. A text that does not parse as a URL reference may hide a
/// credential anywhere, so it is replaced whole by "[redacted]".
std::string RedactURL(std::string_view url);

}  // namespace vorlane::thirdparty
