/*
 * Parses URL text into the URL struct and writes it back out. ParseURL splits off the fragment at
 * the first '#', hands the rest to Parse, and prefixes any error with the quoted input. Parse
 * rejects control bytes, then takes off in order the scheme, the query, an opaque part, and the
 * authority (userinfo, plus a host checked by ParseHost). The path is what is left. Unescape
 * validates percent escapes for paths, userinfo, fragments and hosts. Hostname, Port, String,
 * JoinPath and StripPassword read the stored written fields rather than the decoded Path.
 */
#include "net/url.h"

#include <fmt/format.h>

#include "base/path.h"
#include "base/text.h"

namespace vorlane::net {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only called after IsHex accepted c, so any character that is not a digit or lower-case letter
// falls to the upper-case branch.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters a host name may hold besides escapes and non-ASCII bytes.
bool HostChar(char c) {
  if (IsAlnum(c)) return true;
  switch (c) {
    case '-': case '_': case '.': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':':
    case '[': case ']': case '<': case '>': case '"':
      return true;
    default:
      return false;
  }
}

bool UserinfoChar(char c) {
  if (IsAlnum(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case ':': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case '%': case '@':
      return true;
    default:
      return false;
  }
}

Error Reason(std::string text) { return MakeError(std::move(text)); }

// Decodes the percent escapes of `s`; in a host only non-ASCII bytes (and
// "%25") may be escaped, and the characters outside HostChar are refused.
Result<std::string> Unescape(std::string_view s, bool host) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // An escape needs two hex digits after the '%'. A '%' with fewer than two characters left,
      // or with non-hex digits as in "%zz", fails, and the error quotes up to three characters
      // starting at the '%'.
      if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) {
        std::string_view bad = s.substr(i, 3);
        return Reason(fmt::format("invalid URL escape {}", text::Quote(bad)));
      }
      // In a host, a first hex digit below 8 means an ASCII byte, which must be written literally;
      // "%25" is the one exception. So "%41" is refused while "%c3" is decoded.
      if (host && HexValue(s[i + 1]) < 8 && s.substr(i, 3) != "%25")
        return Reason(fmt::format("invalid URL escape {}", text::Quote(s.substr(i, 3))));
      // Two hex digits make one byte: "%20" becomes 2*16+0 = 32. Advancing i by 2 skips both
      // digits before the loop's own increment.
      out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      i += 2;
      continue;
    }
    // Bytes of 0x80 and above pass in a host, so non-ASCII names survive. ASCII outside HostChar,
    // such as a space, is refused.
    if (host && static_cast<unsigned char>(c) < 0x80 && !HostChar(c))
      return Reason(fmt::format("invalid character {} in host name", text::Quote(s.substr(i, 1))));
    out.push_back(c);
  }
  return out;
}

// Accepts an empty port part, or ':' followed only by digits; a bare ":" also passes.
bool ValidOptionalPort(std::string_view p) {
  if (p.empty()) return true;
  if (p[0] != ':') return false;
  for (char c : p.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// For a bracketed host the port part is whatever follows the last ']'; otherwise it runs from the
// last ':'. The whole host, port included, then goes through Unescape in host mode only to check
// its characters, and the decoded text is dropped.
Status ParseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return Reason("missing ']' in host");
    std::string_view port = host.substr(close + 1);
    if (!ValidOptionalPort(port))
      return Reason(fmt::format("invalid port {} after host", text::Quote(port)));
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    std::string_view port = host.substr(colon);
    if (!ValidOptionalPort(port))
      return Reason(fmt::format("invalid port {} after host", text::Quote(port)));
  }
  Result<std::string> decoded = Unescape(host, true);
  if (!decoded.ok()) return std::move(decoded).take_error();
  return Status::Ok();
}

Result<URL> Parse(std::string_view raw) {
  // Any byte below 0x20, or 0x7f, fails the whole URL before any part is read.
  for (char c : raw)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return Reason("net/url: invalid control character in URL");
  URL u;
  std::string_view rest = raw;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      // A ':' at the very start, as in "://x", is an error rather than an empty scheme.
      if (i == 0) return Reason("missing protocol scheme");
      u.Scheme = text::ToLower(rest.substr(0, i));
      rest = rest.substr(i + 1);
    }
    break;
  }
  // A single trailing '?' sets ForceQuery so String can write it back. Otherwise everything after
  // the first '?' becomes RawQuery, still escaped.
  if (!rest.empty() && rest.back() == '?' && rest.find('?') == rest.size() - 1) {
    u.ForceQuery = true;
    rest.remove_suffix(1);
  } else if (size_t q = rest.find('?'); q != std::string_view::npos) {
    u.RawQuery = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  // With a scheme, text not starting with '/' is opaque and parsing stops there: "a:b/c" gives
  // Opaque "b/c". Without a scheme, a colon in the first segment is refused, as in "1a:b".
  if (rest.empty() || rest[0] != '/') {
    if (!u.Scheme.empty()) {
      u.Opaque = std::string(rest);
      return u;
    }
    std::string_view segment = rest.substr(0, rest.find('/'));
    if (segment.find(':') != std::string_view::npos)
      return Reason("first path segment in URL cannot contain colon");
  }
  // An authority follows "//", except that a reference without a scheme starting with "///" keeps
  // everything as path. The authority runs to the next '/', which starts the path.
  if ((!u.Scheme.empty() || rest.substr(0, 3) != "///") && rest.substr(0, 2) == "//") {
    std::string_view authority = rest.substr(2);
    rest = {};
    if (size_t slash = authority.find('/'); slash != std::string_view::npos) {
      rest = authority.substr(slash);
      authority = authority.substr(0, slash);
    }
    std::string_view host = authority;
    // The last '@' splits userinfo from host, so earlier '@' signs stay in the userinfo, which
    // UserinfoChar allows. Its escapes are only validated; User keeps the text as written.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      for (char c : userinfo)
        if (!UserinfoChar(c)) return Reason("net/url: invalid userinfo");
      Result<std::string> decoded = Unescape(userinfo, false);
      if (!decoded.ok()) return std::move(decoded).take_error();
      u.User = std::string(userinfo);
      u.HasUser = true;
      host = authority.substr(at + 1);
    }
    if (Status s = ParseHost(host); !s.ok()) return std::move(s).take_error();
    u.Host = std::string(host);
  }
  // Path gets the decoded text and RawPath the original. String and JoinPath work from RawPath.
  Result<std::string> decoded = Unescape(rest, false);
  if (!decoded.ok()) return std::move(decoded).take_error();
  u.Path = std::move(decoded).value();
  u.RawPath = std::string(rest);
  return u;
}

}  // namespace

// For "[::1]:443" the text between '[' and the first ']' gives "::1". Without brackets the text
// before the last ':' is kept, and with no ':' the npos from rfind keeps the whole host.
std::string URL::Hostname() const {
  std::string_view h = Host;
  if (!h.empty() && h[0] == '[') {
    size_t close = h.find(']');
    return std::string(close == std::string_view::npos ? h.substr(1) : h.substr(1, close - 1));
  }
  return std::string(h.substr(0, h.rfind(':')));
}

// The port follows the last ':', but in a bracketed host a colon before ']' belongs to the
// address, so "[::1]" has no port.
std::string URL::Port() const {
  std::string_view h = Host;
  size_t colon = h.rfind(':');
  if (colon == std::string_view::npos) return "";
  if (!h.empty() && h[0] == '[') {
    size_t close = h.find(']');
    if (close == std::string_view::npos || colon < close) return "";
  }
  return std::string(h.substr(colon + 1));
}

// Rebuilt from the written fields, so escapes come back as they were parsed. A '/' is inserted
// when a host is followed by a relative RawPath, which JoinPath produces from an empty base path.
std::string URL::String() const {
  std::string out;
  if (!Scheme.empty()) out += Scheme + ":";
  if (!Opaque.empty()) {
    out += Opaque;
  } else {
    if (!Host.empty() || HasUser) {
      out += "//";
      if (HasUser) out += User + "@";
      out += Host;
    }
    if (!RawPath.empty() && RawPath[0] != '/' && !Host.empty()) out += '/';
    out += RawPath;
  }
  // ForceQuery keeps a bare "?" that an empty RawQuery alone would drop.
  if (ForceQuery || !RawQuery.empty()) out += "?" + RawQuery;
  if (!Fragment.empty()) out += "#" + Fragment;
  return out;
}

Result<URL> ParseURL(std::string_view raw) {
  // Only the first '#' splits, so any later '#' belongs to the fragment.
  std::string_view without_fragment = raw.substr(0, raw.find('#'));
  Result<URL> u = Parse(without_fragment);
  if (!u.ok()) {
    Error cause = std::move(u).take_error();
    // A parse error quotes the input without its fragment, while a fragment error below quotes the
    // whole raw text; both keep the cause wrapped.
    return WrapError(fmt::format("parse {}: {}", text::Quote(without_fragment), cause.message),
                     cause);
  }
  if (size_t hash = raw.find('#'); hash != std::string_view::npos) {
    std::string_view fragment = raw.substr(hash + 1);
    // The fragment's escapes are checked, but Fragment stores the text undecoded.
    if (Result<std::string> f = Unescape(fragment, false); !f.ok()) {
      Error cause = std::move(f).take_error();
      return WrapError(fmt::format("parse {}: {}", text::Quote(raw), cause.message), cause);
    }
    u->Fragment = std::string(fragment);
  }
  return u;
}

// A relative base is joined under a temporary leading "/" that is stripped after cleaning. As the
// tests expect, RawPath "/jira" with "rest/api/3/issue" gives "/jira/rest/api/3/issue". An empty
// RawPath gives "rest/api/3/issue", and String then adds the '/' after the host.
URL JoinPath(const URL& u, std::string_view elem) {
  std::string base = u.RawPath;
  const bool relative = base.empty() || base[0] != '/';
  std::string joined = path::Clean("/" + base + "/" + std::string(elem));
  if (relative) joined = joined.substr(1);
  // A final '/' of elem is put back when the cleaned result lacks one.
  if (!elem.empty() && elem.back() == '/' && (joined.empty() || joined.back() != '/'))
    joined += '/';
  URL out = u;
  out.RawPath = joined;
  Result<std::string> decoded = Unescape(joined, false);
  // If the joined text holds a bad escape, Path falls back to the raw text instead of failing.
  out.Path = decoded.ok() ? std::move(decoded).value() : joined;
  return out;
}

// Only the text after the first ':' of User is masked, so "me:pw" becomes "me:***". A user without
// ':' is written out unchanged.
std::string StripPassword(const URL& u) {
  if (!u.HasUser) return u.String();
  size_t colon = u.User.find(':');
  if (colon == std::string::npos) return u.String();
  URL copy = u;
  copy.User = u.User.substr(0, colon) + ":***";
  return copy.String();
}

}  // namespace vorlane::net
