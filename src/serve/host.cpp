#include "serve/host.h"

#include <arpa/inet.h>

#include <cstring>

#include "base/text.h"

namespace vorlane::serve {

namespace {

// One label of a host name: 1 to 63 characters, ASCII letters, digits and
// inner hyphens.
bool isHostLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
    return false;
  for (char c : label) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-') return false;
  }
  return true;
}

// The address literal `s` in network byte order: 4 bytes for IPv4, 16 for
// IPv6; 0 when `s` is no literal. Leading zeros in an IPv4 part and zone
// suffixes are refused.
int parseIP(std::string_view s, unsigned char out[16]) {
  if (s.empty() || s.size() > 63) return 0;
  char buf[64];
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = '\0';
  if (std::memchr(buf, '\0', s.size()) != nullptr) return 0;
  if (inet_pton(AF_INET, buf, out) == 1) return 4;
  if (inet_pton(AF_INET6, buf, out) == 1) return 16;
  return 0;
}

bool isLoopbackIP(std::string_view s) {
  unsigned char ip[16];
  switch (parseIP(s, ip)) {
    case 4:
      return ip[0] == 127;
    case 16: {
      static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
      if (std::memcmp(ip, kMapped, 12) == 0) return ip[12] == 127;
      static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 1};
      return std::memcmp(ip, kLoopback, 16) == 0;
    }
    default:
      return false;
  }
}

// `s` with ASCII letters in lower case; a host name compares without case,
// but only in ASCII (a browser sends any other name in its ASCII form).
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool IsValidHost(std::string_view host) {
  if (host == "localhost") return true;
  unsigned char ip[16];
  if (parseIP(host, ip) != 0) return true;
  if (host.empty() || host.size() > 253) return false;
  for (const std::string& label : text::Split(host, ".")) {
    if (!isHostLabel(label)) return false;
  }
  return true;
}

bool IsLoopbackHost(std::string_view host) { return host == "localhost" || isLoopbackIP(host); }

std::string DisplayURL(std::string_view host, int64_t port) {
  std::string shown;
  if (host == "localhost")
    shown = "localhost";
  else if (host.find(':') != std::string_view::npos)
    shown = "[" + std::string(host) + "]";
  else if (isLoopbackIP(host))
    shown = "localhost";
  else
    shown = std::string(host);
  return "http://" + shown + ":" + std::to_string(port);
}

std::string ListenAddress(std::string_view host, int64_t port) {
  if (host.find(':') != std::string_view::npos)
    return "[" + std::string(host) + "]:" + std::to_string(port);
  return std::string(host) + ":" + std::to_string(port);
}

bool IsLoopbackHostHeader(std::string_view value) {
  std::string_view name = value;
  if (!name.empty() && name.front() == '[') {
    const size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = name.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    name = name.substr(1, close - 1);
  } else if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
    name = name.substr(0, colon);
  }
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);  // "localhost." is the same name
  return asciiLower(name) == "localhost" || isLoopbackIP(name);
}

}  // namespace vorlane::serve
