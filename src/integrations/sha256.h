#pragma once
#include <string>
#include <string_view>

namespace vorlane::integrations {

/// The lower-case hexadecimal SHA-256 digest of `data` (64 characters).
std::string sha256Hex(std::string_view data);

}  // namespace vorlane::integrations
