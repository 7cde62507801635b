#include "changelog/sections.h"

#include "base/text.h"

namespace vorlane::changelog {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// True when `s` begins with four digits, '-', two digits, '-', two digits.
bool startsWithDate(std::string_view s) {
  static constexpr char kShape[] = "dddd-dd-dd";
  if (s.size() < sizeof kShape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
    if (kShape[i] == 'd' ? !isDigit(s[i]) : s[i] != kShape[i]) return false;
  }
  return true;
}

/// Matches a section heading at the start of `line`: "## [", one or more
/// bytes other than ']' (the version), "]", then optionally " - " and a
/// date. Only the start is matched, so whatever follows (a "\r", more text,
/// extra characters after the date) is ignored. Written by hand rather than
/// as a regular expression: the shape is fixed, it costs nothing at start-up,
/// and bytes that are not valid UTF-8 count as version characters.
bool matchHeading(std::string_view line, std::string_view* version, std::string_view* date) {
  constexpr std::string_view kOpen = "## [";
  if (line.substr(0, kOpen.size()) != kOpen) return false;
  size_t close = line.find(']', kOpen.size());
  if (close == std::string_view::npos || close == kOpen.size()) return false;
  *version = line.substr(kOpen.size(), close - kOpen.size());
  std::string_view rest = line.substr(close + 1);
  constexpr std::string_view kDash = " - ";
  if (rest.substr(0, kDash.size()) == kDash && startsWithDate(rest.substr(kDash.size())))
    *date = rest.substr(kDash.size(), 10);
  else
    *date = {};
  return true;
}

}  // namespace

std::vector<Section> ParseSections(std::string_view text) {
  std::vector<Section> sections;
  bool open = false;
  Section current;
  bool first_body_line = true;
  auto close = [&] {
    if (open) sections.push_back(std::move(current));
  };
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view version, date;
    if (matchHeading(line, &version, &date)) {
      close();
      current = Section{std::string(version), std::string(date), {}};
      open = true;
      first_body_line = true;
    } else if (open) {
      if (!first_body_line) current.Body += '\n';
      current.Body.append(line);
      first_body_line = false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  close();
  return sections;
}

Result<Section> FindVersion(const std::vector<Section>& sections, std::string_view version) {
  std::string_view bare = version;
  if (!bare.empty() && (bare[0] == 'v' || bare[0] == 'V')) bare.remove_prefix(1);
  for (const Section& s : sections) {
    if (s.Version == bare || s.Version == version) return s;
  }
  return MakeError("version " + text::Quote(version) + " not found in CHANGELOG.md",
                   ErrorKind::kNotFound);
}

std::string FormatSection(std::string_view version, std::string_view date, std::string_view body) {
  size_t first = body.find_first_not_of('\n');
  body = first == std::string_view::npos
             ? std::string_view()
             : body.substr(first, body.find_last_not_of('\n') - first + 1);
  std::string out = "## [";
  out.append(version);
  out += ']';
  if (!date.empty()) {
    out += " - ";
    out.append(date);
  }
  out += "\n\n";
  out.append(body);
  out += '\n';
  return out;
}

}  // namespace vorlane::changelog
