#pragma once
// Rules and bars of the text reports, drawn by repeating one piece.
#include <string>
#include <string_view>

namespace vorlane::commands {

/// `s` written `n` times in a row; empty when `n` is not positive.
inline std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace vorlane::commands
