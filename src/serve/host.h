#pragma once
// The host names `serve` accepts, which of them stay on this machine, and
// the address it prints and listens on.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane::serve {

/// True for exactly "localhost", for an IPv4 or IPv6 address literal
/// (without brackets or a zone suffix), and for a host name of at most 253
/// bytes whose dot-separated labels are 1 to 63 letters, digits and inner
/// hyphens. The empty text, an empty label (a trailing dot) and an
/// underscore are refused.
bool IsValidHost(std::string_view host);

/// True for exactly "localhost" (lower case) and for an address literal in
/// a loopback range: 127.0.0.0/8, its IPv4-mapped IPv6 form, or ::1. Host
/// names other than "localhost" are not looked up and count as not loopback.
bool IsLoopbackHost(std::string_view host);

/// "http://" and the host as the start-up line shows it: "localhost" for
/// "localhost" and for an IPv4 loopback literal, an IPv6 literal in square
/// brackets, any other host as given; then ":" and the port.
std::string DisplayURL(std::string_view host, int64_t port);

/// The address to listen on: "[host]:port" when the host holds a colon,
/// else "host:port".
std::string ListenAddress(std::string_view host, int64_t port);

/// True when a request's Host header value (a host with an optional
/// ":port", an IPv6 literal in brackets) names this machine's loopback
/// interface: "localhost" in any case, or a loopback address literal.
bool IsLoopbackHostHeader(std::string_view value);

}  // namespace vorlane::serve
