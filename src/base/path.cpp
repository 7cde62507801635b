/*
 * Lexical operations on slash-separated paths (Clean, Join, Dir, Base, Ext, Rel, Abs), plus
 * EvalSymlinks, which walks the real filesystem element by element to resolve links, and
 * shell-style pattern matching. Match splits a pattern into star-led chunks with ScanChunk and
 * tests each chunk with MatchChunk, which reads class members through GetEsc. Glob first validates
 * the whole pattern by matching it against an empty name, then lists directories with GlobDir and
 * recurses when the directory part itself has metacharacters. Results of Join, Dir, Abs and
 * EvalSymlinks all pass through Clean.
 */
#include "base/path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/fs.h"
#include "base/text.h"

namespace vorlane::path {

// Builds the result in one pass. `dotdot` marks the prefix that ".." may not remove (the root, or
// leading ".." elements). Trace of "a/../../b": "a" is written, the first ".." erases it, the
// second is kept as "..", and "b" gives "../b". For "/.." the root absorbs the "..", giving "/".
std::string Clean(std::string_view p) {
  if (p.empty()) return ".";
  const bool rooted = p[0] == '/';
  const size_t n = p.size();
  std::string out;
  out.reserve(n);
  size_t r = 0, dotdot = 0;
  if (rooted) {
    out.push_back('/');
    r = dotdot = 1;
  }
  while (r < n) {
    if (p[r] == '/') {
      ++r;
    } else if (p[r] == '.' && (r + 1 == n || p[r + 1] == '/')) {
      ++r;
    } else if (p[r] == '.' && p[r + 1] == '.' && (r + 2 == n || p[r + 2] == '/')) {
      r += 2;
      // Backing up from "/a/b" (dotdot 1) stops at the '/' in position 2 and leaves "/a"; from
      // "/a" the loop stops at 1 and leaves "/".
      if (out.size() > dotdot) {
        // Back up over the last element.
        size_t w = out.size() - 1;
        while (w > dotdot && out[w] != '/') --w;
        out.resize(w);
      } else if (!rooted) {
        // A leading ".." of a relative path cannot be resolved; keep it.
        if (!out.empty()) out.push_back('/');
        out += "..";
        dotdot = out.size();
      }
    } else {
      // No separator goes after a lone root or at the very start of a relative result.
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out.push_back('/');
      for (; r < n && p[r] != '/'; ++r) out.push_back(p[r]);
    }
  }
  if (out.empty()) out = ".";
  return out;
}

std::string Join(std::string_view a, std::string_view b) { return Join({a, b}); }

// Empty parts are skipped, so ("", "a") gives "a" and all-empty input gives "" rather than ".".
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (any) joined.push_back('/');
    joined.append(part);
    any = true;
  }
  if (!any) return "";
  return Clean(joined);
}

// Everything up to and including the last slash is cleaned: "a/b" gives "a", "/a" gives "/", and a
// name without a slash gives ".".
std::string Dir(std::string_view p) {
  size_t i = p.rfind('/');
  if (i == std::string_view::npos) return ".";
  return Clean(p.substr(0, i + 1));
}

// Trailing slashes are dropped first, so "a/b/" gives "b" and "///" gives "/".
std::string Base(std::string_view p) {
  if (p.empty()) return ".";
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  size_t i = p.rfind('/');
  if (i != std::string_view::npos) p = p.substr(i + 1);
  if (p.empty()) return "/";
  return std::string(p);
}

std::string Ext(std::string_view p) {
  // The scan stops at the last separator, so a dot in a directory name is never taken: "a.d/f"
  // gives "".
  for (size_t i = p.size(); i-- > 0 && p[i] != '/';) {
    if (p[i] == '.') return std::string(p.substr(i));
  }
  return "";
}

bool IsAbs(std::string_view p) { return !p.empty() && p[0] == '/'; }

// Worked example: base "a/b", target "a/c/d". The loop matches "a", stops at "b" against "c", and
// one remaining base element gives "..", so the result is "../c/d". A base of "." is treated as
// empty so that any relative target matches it.
Result<std::string> Rel(std::string_view basepath, std::string_view targpath) {
  std::string base = Clean(basepath);
  std::string targ = Clean(targpath);
  if (targ == base) return std::string(".");
  if (base == ".") base.clear();
  const bool base_slashed = !base.empty() && base[0] == '/';
  const bool targ_slashed = !targ.empty() && targ[0] == '/';
  auto fail = [&]() {
    return MakeError("Rel: can't make " + std::string(targpath) + " relative to " +
                     std::string(basepath));
  };
  if (base_slashed != targ_slashed) return fail();
  // Position base[b0:bi] and targ[t0:ti] at the first differing elements.
  const size_t bl = base.size(), tl = targ.size();
  size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
  for (;;) {
    while (bi < bl && base[bi] != '/') ++bi;
    while (ti < tl && targ[ti] != '/') ++ti;
    if (std::string_view(targ).substr(t0, ti - t0) != std::string_view(base).substr(b0, bi - b0))
      break;
    if (bi < bl) ++bi;
    if (ti < tl) ++ti;
    b0 = bi;
    t0 = ti;
  }
  // An unresolved ".." left in the base cannot be undone by going up, so the pair is refused.
  if (std::string_view(base).substr(b0, bi - b0) == "..") return fail();
  if (b0 != bl) {
    // Base elements left: go up before going down.
    size_t seps = std::count(base.begin() + b0, base.end(), '/');
    std::string out = "..";
    for (size_t i = 0; i < seps; ++i) out += "/..";
    if (t0 != tl) {
      out.push_back('/');
      out.append(targ, t0, std::string::npos);
    }
    return out;
  }
  return targ.substr(t0);
}

Result<std::string> Abs(std::string_view p) {
  if (IsAbs(p)) return Clean(p);
  Result<std::string> wd = fs::Getwd();
  if (!wd.ok()) return std::move(wd).take_error();
  return Join(*wd, p);
}

// `dest` grows one element at a time and each new element is lstat'ed. When an element is a link,
// its target replaces the already walked part of `p` and the scan restarts over the new text. More
// than 255 links in one call fail.
Result<std::string> EvalSymlinks(std::string_view input) {
  std::string p(input);
  size_t vol_len = (!p.empty() && p[0] == '/') ? 1 : 0;
  std::string vol = p.substr(0, vol_len);
  std::string dest = vol;
  int links_walked = 0;
  // Index of the last separator in dest at or after vol_len, or npos.
  auto last_sep = [&]() -> size_t {
    for (size_t r = dest.size(); r-- > vol_len;)
      if (dest[r] == '/') return r;
    return std::string::npos;
  };
  for (size_t start = vol_len, end = vol_len; start < p.size(); start = end) {
    while (start < p.size() && p[start] == '/') ++start;
    end = start;
    while (end < p.size() && p[end] != '/') ++end;
    if (end == start) break;
    std::string_view elem = std::string_view(p).substr(start, end - start);
    if (elem == ".") continue;
    if (elem == "..") {
      // Back up over the last element of dest, unless there is none after
      // the top or it is a ".." that had to be kept.
      size_t r = last_sep();
      if (r == std::string::npos || std::string_view(dest).substr(r + 1) == "..") {
        if (dest.size() > vol_len) dest.push_back('/');
        dest += "..";
      } else {
        dest.resize(r);
      }
      continue;
    }
    if (dest.size() > 0 && dest.back() != '/') dest.push_back('/');
    dest.append(elem);

    struct stat st;
    if (::lstat(dest.c_str(), &st) != 0) return fs::ErrnoError("lstat", dest, errno);
    if (!S_ISLNK(st.st_mode)) {
      // A non-directory is only allowed as the last element.
      if (!S_ISDIR(st.st_mode) && end < p.size()) return MakeError("not a directory");
      continue;
    }
    if (++links_walked > 255) return MakeError("EvalSymlinks: too many links");
    // The buffer doubles until readlink returns fewer bytes than it holds, because a full buffer
    // may mean the target was cut short. st_size of 0 starts the buffer at 256 bytes.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256), '\0');
    for (;;) {
      ssize_t len = ::readlink(dest.c_str(), link.data(), link.size());
      if (len < 0) return fs::ErrnoError("readlink", dest, errno);
      if (static_cast<size_t>(len) < link.size()) {
        link.resize(static_cast<size_t>(len));
        break;
      }
      link.resize(link.size() * 2);
    }
    p = link + p.substr(end);
    if (!link.empty() && link[0] == '/') {
      // Link to an absolute path: start over at the top.
      dest = "/";
      // With end at 1, the next scan begins just after the leading slash of the new `p`.
      end = 1;
      vol = "/";
      vol_len = 1;
    } else {
      // Link to a relative path: replace the last element of dest.
      size_t r = last_sep();
      if (r == std::string::npos) {
        dest = vol;
      } else {
        dest.resize(r);
      }
      // With end at 0, the new `p` is rescanned from its start, relative to the link's parent.
      end = 0;
    }
  }
  return Clean(dest);
}

namespace {

// Reads one possibly escaped character of a class; false on bad syntax.
bool GetEsc(std::string_view& chunk, char32_t* r) {
  // A class member may not start with '-' or ']' unless escaped. Running out of pattern right
  // after the member also fails, because the class would then be unterminated.
  if (chunk.empty() || chunk[0] == '-' || chunk[0] == ']') return false;
  if (chunk[0] == '\\') {
    chunk.remove_prefix(1);
    if (chunk.empty()) return false;
  }
  text::Rune rune = text::DecodeRune(chunk, 0);
  bool ok = !(rune.value == 0xFFFD && rune.size == 1);
  chunk.remove_prefix(rune.size);
  *r = rune.value;
  if (chunk.empty()) ok = false;
  return ok;
}

// Splits off the leading stars and the next chunk of `pattern`.
void ScanChunk(std::string_view& pattern, bool* star, std::string_view* chunk) {
  *star = false;
  while (!pattern.empty() && pattern[0] == '*') {
    pattern.remove_prefix(1);
    *star = true;
  }
  bool inrange = false;
  size_t i = 0;
  // A '*' inside brackets does not end the chunk, and an escaped character is skipped, so "\*"
  // stays literal.
  for (; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      if (i + 1 < pattern.size()) ++i;
    } else if (c == '[') {
      inrange = true;
    } else if (c == ']') {
      inrange = false;
    } else if (c == '*' && !inrange) {
      break;
    }
  }
  *chunk = pattern.substr(0, i);
  pattern.remove_prefix(i);
}

enum class ChunkResult { kMatch, kNoMatch, kBad };

// Matches `chunk` against the start of `s`; on a match `*rest` is what
// remains of `s`. The whole chunk is always checked for syntax.
ChunkResult MatchChunk(std::string_view chunk, std::string_view s, std::string_view* rest) {
  // After the first mismatch, `failed` stops consuming `s` but the loop still reads the rest of
  // the chunk, so a syntax error later in the chunk is reported as kBad instead of a plain
  // no-match.
  bool failed = false;
  while (!chunk.empty()) {
    if (!failed && s.empty()) failed = true;
    switch (chunk[0]) {
      case '[': {
        char32_t r = 0;
        if (!failed) {
          text::Rune rune = text::DecodeRune(s, 0);
          r = rune.value;
          s.remove_prefix(rune.size);
        }
        chunk.remove_prefix(1);
        bool negated = false;
        if (!chunk.empty() && chunk[0] == '^') {
          negated = true;
          chunk.remove_prefix(1);
        }
        bool match = false;
        int nrange = 0;
        for (;;) {
          // A ']' closes the class only after at least one member, so "[]" on its own is
          // malformed.
          if (!chunk.empty() && chunk[0] == ']' && nrange > 0) {
            chunk.remove_prefix(1);
            break;
          }
          char32_t lo, hi;
          if (!GetEsc(chunk, &lo)) return ChunkResult::kBad;
          hi = lo;
          if (chunk[0] == '-') {
            chunk.remove_prefix(1);
            if (!GetEsc(chunk, &hi)) return ChunkResult::kBad;
          }
          if (lo <= r && r <= hi) match = true;
          ++nrange;
        }
        // A match inside a negated class, or no match in a plain class, fails the chunk.
        if (match == negated) failed = true;
        break;
      }
      case '?':
        if (!failed) {
          // '?' consumes one whole UTF-8 character but never a separator.
          if (s[0] == '/') failed = true;
          s.remove_prefix(text::DecodeRune(s, 0).size);
        }
        chunk.remove_prefix(1);
        break;
      case '\\':
        chunk.remove_prefix(1);
        if (chunk.empty()) return ChunkResult::kBad;
        [[fallthrough]];
      default:
        if (!failed) {
          if (chunk[0] != s[0]) failed = true;
          s.remove_prefix(1);
        }
        chunk.remove_prefix(1);
        break;
    }
  }
  if (failed) return ChunkResult::kNoMatch;
  *rest = s;
  return ChunkResult::kMatch;
}

bool HasMeta(std::string_view p) { return p.find_first_of("*?[\\") != std::string_view::npos; }

Error BadPattern() { return MakeError("syntax error in pattern"); }

// Appends the entries of `dir` matching `pattern` (one element) to `out`.
Status GlobDir(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  Result<fs::FileInfo> info = fs::Stat(dir);
  if (!info.ok() || !info->is_dir()) return Status::Ok();
  Result<std::vector<fs::FileInfo>> entries = fs::ReadDir(dir);
  if (!entries.ok()) return Status::Ok();
  for (const fs::FileInfo& e : *entries) {
    bool bad = false;
    bool matched = Match(pattern, e.name, &bad);
    if (bad) return BadPattern();
    if (matched) out.push_back(Join(dir, e.name));
  }
  return Status::Ok();
}

}  // namespace

// Worked example: "*.go" against "a.go" gives a star and the chunk ".go". The direct attempt fails
// on 'a', so the star takes one byte, ".go" matches "go" fully, and the empty remaining name makes
// the match succeed.
bool Match(std::string_view pattern, std::string_view name, bool* bad_pattern) {
  if (bad_pattern != nullptr) *bad_pattern = false;
  auto bad = [&]() {
    if (bad_pattern != nullptr) *bad_pattern = true;
    return false;
  };
  while (!pattern.empty()) {
    bool star;
    std::string_view chunk;
    ScanChunk(pattern, &star, &chunk);
    if (star && chunk.empty()) {
      // A trailing star matches the rest unless it holds a separator.
      return name.find('/') == std::string_view::npos;
    }
    std::string_view t;
    ChunkResult res = MatchChunk(chunk, name, &t);
    // The last chunk must use up the whole name.
    if (res == ChunkResult::kMatch && (t.empty() || !pattern.empty())) {
      name = t;
      continue;
    }
    if (res == ChunkResult::kBad) return bad();
    bool advanced = false;
    if (star) {
      // Let the star take i+1 bytes, never a separator.
      for (size_t i = 0; i < name.size() && name[i] != '/'; ++i) {
        ChunkResult r2 = MatchChunk(chunk, name.substr(i + 1), &t);
        if (r2 == ChunkResult::kMatch) {
          if (pattern.empty() && !t.empty()) continue;
          name = t;
          advanced = true;
          break;
        }
        if (r2 == ChunkResult::kBad) return bad();
      }
    }
    if (advanced) continue;
    // No match: still report a malformed rest of the pattern.
    while (!pattern.empty()) {
      ScanChunk(pattern, &star, &chunk);
      std::string_view ignored;
      if (MatchChunk(chunk, "", &ignored) == ChunkResult::kBad) return bad();
    }
    return false;
  }
  return name.empty();
}

Result<std::vector<std::string>> Glob(std::string_view pattern) {
  bool bad = false;
  // Matching against an empty name validates the whole pattern up front, so a malformed pattern
  // fails even when no directory would be listed.
  Match(pattern, "", &bad);
  if (bad) return BadPattern();
  std::vector<std::string> matches;
  if (!HasMeta(pattern)) {
    // Without metacharacters the pattern is a plain path, kept only if it exists; Exists does not
    // follow links, so a dangling link is kept.
    if (fs::Exists(std::string(pattern))) matches.emplace_back(pattern);
    return matches;
  }
  size_t slash = pattern.rfind('/');
  std::string_view dir_part =
      slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
  std::string_view file = pattern.substr(dir_part.size());
  std::string dir;
  if (dir_part.empty()) {
    dir = ".";
  } else if (dir_part == "/") {
    dir = "/";
  } else {
    dir = std::string(dir_part.substr(0, dir_part.size() - 1));
  }
  if (!HasMeta(dir)) {
    Status st = GlobDir(dir, file, matches);
    if (!st.ok()) return std::move(st).take_error();
    return matches;
  }
  if (dir == pattern) return BadPattern();
  // The directory part is expanded by the same function, and each resulting directory is then
  // listed. A Stat or listing failure in GlobDir skips that directory silently, while a bad
  // pattern stops the whole call.
  Result<std::vector<std::string>> dirs = Glob(dir);
  if (!dirs.ok()) return dirs;
  for (const std::string& d : *dirs) {
    Status st = GlobDir(d, file, matches);
    if (!st.ok()) return std::move(st).take_error();
  }
  return matches;
}

// Prefixes each of the four characters HasMeta looks for with a backslash, so Match and Glob treat
// them as literal.
std::string QuoteMeta(std::string_view p) {
  std::string out;
  out.reserve(p.size());
  for (char c : p) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace vorlane::path
