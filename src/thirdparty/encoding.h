#pragma once
// The digests and encodings that bind a third-party text to its approval.
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::thirdparty {

/// The SHA-256 digest of `content` as 64 lower-case hexadecimal digits.
std::string Checksum(std::string_view content);

/// `data` in Base64 with the standard alphabet and padding.
std::string Base64Encode(std::string_view data);

/// Standard Base64 with padding decoded; line breaks (CR, LF) are passed
/// over. Error: "illegal base64 data at input byte %d".
Result<std::string> Base64Decode(std::string_view text);

}  // namespace vorlane::thirdparty
