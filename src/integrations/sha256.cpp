/*
 * Computes the SHA-256 hex digest by passing the data straight to thirdparty::Checksum.
 */
#include "integrations/sha256.h"

#include "thirdparty/encoding.h"

namespace vorlane::integrations {

std::string sha256Hex(std::string_view data) { return thirdparty::Checksum(data); }

}  // namespace vorlane::integrations
