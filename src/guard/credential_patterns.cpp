#include "guard/credential_patterns.h"

#include <array>

namespace vorlane::guard {

namespace {

// The base64url alphabet, as a table: the token scan looks at every byte.
constexpr auto kB64URL = [] {
  std::array<bool, 256> in{};
  for (int c = 'A'; c <= 'Z'; ++c) in[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) in[c] = true;
  for (int c = '0'; c <= '9'; ++c) in[c] = true;
  in['_'] = in['-'] = true;
  return in;
}();
bool IsB64URL(char c) { return kB64URL[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || IsDigit(c); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsTargetChar(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '|' && c != '&' && c != ';' &&
         c != ',';
}

// The end of the run of base64url characters starting at `i`.
size_t RunEnd(std::string_view s, size_t i) {
  while (i < s.size() && IsB64URL(s[i])) ++i;
  return i;
}

// The end of a redirection match starting at `i`, or 0 when none starts there.
size_t RedirectEnd(std::string_view s, size_t i) {
  const size_t n = s.size();
  size_t j = i;
  if (IsDigit(s[j])) ++j;  // the descriptor digit, which needs a '>' after it
  if (j >= n || s[j] != '>') return 0;
  const size_t k = j + 1;
  auto target_end = [&](size_t t) {
    while (t < n && IsTargetChar(s[t])) ++t;
    return t;
  };
  if (k < n && s[k] == '>') {
    size_t t = k + 1;
    while (t < n && IsBlank(s[t])) ++t;
    size_t e = target_end(t);
    if (e > t) return e;
    // ">>" with nothing after it: ">" whose target begins with the second '>'.
    return target_end(k);
  }
  size_t t = k;
  while (t < n && IsBlank(s[t])) ++t;
  size_t e = target_end(t);
  return e > t ? e : 0;
}

}  // namespace

bool hasJWT(std::string_view s) {
  // A match starts at an "eyJ" inside a maximal run of the alphabet, with at
  // least one more character of the run after it; the run must then be
  // followed by two dot-separated non-empty runs.
  size_t i = 0;
  while (i < s.size()) {
    if (!IsB64URL(s[i])) {
      ++i;
      continue;
    }
    const size_t end = RunEnd(s, i);
    std::string_view run = s.substr(i, end - i);
    const size_t eyj = run.substr(0, run.size() - 1).find("eyJ");
    if (eyj != std::string_view::npos && end < s.size() && s[end] == '.') {
      const size_t end2 = RunEnd(s, end + 1);
      if (end2 > end + 1 && end2 < s.size() && s[end2] == '.' && RunEnd(s, end2 + 1) > end2 + 1)
        return true;
    }
    i = end;
  }
  return false;
}

bool hasAWSAccessKey(std::string_view s) {
  for (size_t at = s.find("AKIA"); at != std::string_view::npos; at = s.find("AKIA", at + 1)) {
    if (at + 20 > s.size()) return false;
    bool all = true;
    for (size_t k = at + 4; k < at + 20 && all; ++k) all = IsUpperOrDigit(s[k]);
    if (all) return true;
  }
  return false;
}

std::vector<std::string_view> redirectMatches(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    if (size_t e = RedirectEnd(s, i); e != 0) {
      out.push_back(s.substr(i, e - i));
      i = e;
    } else {
      ++i;
    }
  }
  return out;
}

std::string_view stripRedirectPrefix(std::string_view m) {
  size_t j = 0;
  if (!m.empty() && IsDigit(m[0]) && m.size() > 1 && m[1] == '>') j = 1;
  if (j >= m.size() || m[j] != '>') return m;
  ++j;
  if (j < m.size() && m[j] == '>') ++j;
  while (j < m.size() && IsBlank(m[j])) ++j;
  return m.substr(j);
}

bool shellVariableName(std::string_view s, std::string_view* name) {
  if (s.size() < 2 || s[0] != '$') return false;
  size_t i = s[1] == '{' ? 2 : 1;
  if (i >= s.size() || !(IsLetter(s[i]) || s[i] == '_')) return false;
  size_t e = i + 1;
  while (e < s.size() && (IsLetter(s[e]) || IsDigit(s[e]) || s[e] == '_')) ++e;
  size_t end = e;
  if (end < s.size() && s[end] == '}') ++end;
  if (end != s.size()) return false;
  *name = s.substr(i, e - i);
  return true;
}

std::vector<std::string_view> nestedCommandValues(std::string_view s) {
  static constexpr std::string_view kKey = "\"command\"";
  std::vector<std::string_view> out;
  for (size_t at = s.find(kKey); at != std::string_view::npos;) {
    size_t i = at + kKey.size();
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size() && s[i] == ':') {
      ++i;
      while (i < s.size() && IsBlank(s[i])) ++i;
      if (i < s.size() && s[i] == '"') {
        size_t close = s.find('"', i + 1);
        if (close != std::string_view::npos) {
          out.push_back(s.substr(i + 1, close - i - 1));
          at = s.find(kKey, close + 1);
          continue;
        }
      }
    }
    at = s.find(kKey, at + 1);
  }
  return out;
}

bool posixDrivePath(std::string_view p, char* letter, std::string_view* rest) {
  auto match_from = [&](size_t at) {
    if (at >= p.size() || !IsLetter(p[at])) return false;
    std::string_view r = p.substr(at + 1);
    if (!r.empty() && (r[0] != '/' || r.find('\n') != std::string_view::npos)) return false;
    *letter = p[at];
    *rest = r;
    return true;
  };
  if (p.substr(0, 10) == "/cygdrive/" && match_from(10)) return true;
  return !p.empty() && p[0] == '/' && match_from(1);
}

}  // namespace vorlane::guard
