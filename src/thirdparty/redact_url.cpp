#include "thirdparty/redact_url.h"

#include <optional>

namespace vorlane::thirdparty {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Every '%' starts a complete two-digit escape.
bool ValidEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) return false;
    i += 2;
  }
  return true;
}

bool ValidUserinfo(std::string_view s) {
  for (char c : s) {
    if (IsAlnum(c)) continue;
    switch (c) {
      case '-':
      case '.':
      case '_':
      case ':':
      case '~':
      case '!':
      case '$':
      case '&':
      case '\'':
      case '(':
      case ')':
      case '*':
      case '+':
      case ',':
      case ';':
      case '=':
      case '%':
      case '@':
        continue;
      default:
        return false;
    }
  }
  return ValidEscapes(s);
}

// ":" followed by digits, or nothing.
bool ValidOptionalPort(std::string_view p) {
  if (p.empty()) return true;
  if (p[0] != ':') return false;
  for (char c : p.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

bool ValidHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return false;
    if (!ValidOptionalPort(host.substr(close + 1))) return false;
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (!ValidOptionalPort(host.substr(colon))) return false;
  }
  for (size_t i = 0; i < host.size(); ++i) {
    char c = host[i];
    if (c == '%') {
      // Escapes in a host name stand only for non-ASCII bytes (or '%').
      if (i + 2 >= host.size() || !IsHex(host[i + 1]) || !IsHex(host[i + 2])) return false;
      if (host.substr(i, 3) != "%25" && host[i + 1] < '8') return false;
      i += 2;
      continue;
    }
    switch (c) {
      case ' ':
      case '^':
      case '`':
      case '{':
      case '|':
      case '}':
      case '\\':
        return false;
      default:
        break;
    }
  }
  return true;
}

// The URL reference written out again without user information and with a
// non-empty query replaced; nothing when the text does not parse.
std::optional<std::string> Redact(std::string_view url) {
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;

  std::string_view rest = url, fragment;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    if (!ValidEscapes(fragment)) return std::nullopt;
  }

  std::string scheme;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::nullopt;  // missing protocol scheme
      for (char s : rest.substr(0, i))
        scheme.push_back(s >= 'A' && s <= 'Z' ? static_cast<char>(s - 'A' + 'a') : s);
      rest = rest.substr(i + 1);
    }
    break;
  }

  bool has_query = false;
  bool query_empty = true;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    has_query = true;
    query_empty = q + 1 == rest.size();
    rest = rest.substr(0, q);
  }
  auto tail = [&](std::string out) {
    if (has_query) out += query_empty ? "?" : "?[redacted]";
    if (!fragment.empty()) {
      out += '#';
      out += fragment;
    }
    return out;
  };

  if (rest.empty() || rest[0] != '/') {
    if (!scheme.empty()) return tail(scheme + ":" + std::string(rest));  // opaque
    std::string_view segment = rest.substr(0, rest.find('/'));
    if (segment.find(':') != std::string_view::npos) return std::nullopt;
  }

  std::string out;
  if (!scheme.empty()) out = scheme + ":";
  if (rest.substr(0, 2) == "//" && (!scheme.empty() || rest.substr(0, 3) != "///")) {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    std::string_view host = authority;
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      host = authority.substr(at + 1);
      if (!ValidUserinfo(authority.substr(0, at))) return std::nullopt;
    }
    if (!ValidHost(host)) return std::nullopt;
    if (!host.empty() || !rest.empty()) out += "//";
    out += host;
  }
  if (!ValidEscapes(rest)) return std::nullopt;
  out += rest;
  return tail(std::move(out));
}

}  // namespace

std::string RedactURL(std::string_view url) {
  std::optional<std::string> redacted = Redact(url);
  if (!redacted) return "[redacted]";
  return *redacted;
}

}  // namespace vorlane::thirdparty
