/*
 * Provides SHA-256 hex digests through nettle, and standard Base64 with padding. Base64Decode
 * reads quantums of four symbols and passes over CR and LF anywhere. It accepts padding only in
 * the last quantum. Error offsets count bytes of the input as given, line breaks included.
 */
#include "thirdparty/encoding.h"

#include <nettle/sha2.h>

#include <cstdint>

namespace vorlane::thirdparty {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps one symbol to its 6-bit value and returns -1 for anything else, including '=', which the
// decoder handles separately.
int DecodeChar(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Error Corrupt(size_t at) {
  return MakeError("illegal base64 data at input byte " + std::to_string(at));
}

bool IsNewline(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string Checksum(std::string_view content) {
  struct sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, content.size(), reinterpret_cast<const uint8_t*>(content.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * SHA256_DIGEST_SIZE);
  // High nibble first, so each byte gives two digits and the digest gives 64 characters.
  for (uint8_t b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

std::string Base64Encode(std::string_view data) {
  std::string out;
  // Every started group of three bytes gives four symbols: 5 bytes reserve (5+2)/3*4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = (static_cast<uint8_t>(data[i]) << 16) | (static_cast<uint8_t>(data[i + 1]) << 8) |
                 static_cast<uint8_t>(data[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // With one or two bytes left, the output is padded with '='. For "ab", v holds 'a' and 'b' in
  // its top 16 bits, which gives "YWI" and then one '='.
  if (size_t rest = data.size() - i; rest > 0) {
    uint32_t v = static_cast<uint8_t>(data[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(data[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> Base64Decode(std::string_view src) {
  std::string out;
  size_t si = 0;
  while (true) {
    int quantum[4] = {0, 0, 0, 0};
    int j = 0;
    size_t len = 4;
    while (j < 4) {
      // Input that ends between quantums returns what was decoded. Input that ends inside a
      // quantum fails at the quantum's start, e.g. "YWI" fails at 3-3 = 0.
      if (si == src.size()) {
        if (j == 0) return out;
        return Corrupt(si - j);
      }
      const char c = src[si++];
      if (IsNewline(c)) continue;
      if (int v = DecodeChar(c); v >= 0) {
        quantum[j++] = v;
        continue;
      }
      // '=' may only follow two or three symbols: "Y===" fails at byte 1, and the space in "YW I="
      // fails at byte 2.
      if (c != '=' || j < 2) return Corrupt(si - 1);
      // After two symbols a second '=' must come next, with only line breaks allowed between:
      // "YW=I" fails at byte 2.
      if (j == 2) {
        while (si < src.size() && IsNewline(src[si])) ++si;
        if (si == src.size()) return Corrupt(src.size());
        if (src[si] != '=') return Corrupt(si - 1);
        ++si;
      }
      while (si < src.size() && IsNewline(src[si])) ++si;
      // Padding must end the input: "YWI=YWI=" fails at byte 4, where more text follows.
      if (si < src.size()) return Corrupt(si);
      len = static_cast<size_t>(j);
      break;
    }
    // Slots that were never filled stay 0, so a padded quantum yields len-1 bytes: two symbols
    // give one byte, three give two.
    const uint32_t v = (quantum[0] << 18) | (quantum[1] << 12) | (quantum[2] << 6) | quantum[3];
    out += static_cast<char>(v >> 16);
    if (len >= 3) out += static_cast<char>((v >> 8) & 0xFF);
    if (len == 4) out += static_cast<char>(v & 0xFF);
    if (len < 4) return out;
  }
}

}  // namespace vorlane::thirdparty
