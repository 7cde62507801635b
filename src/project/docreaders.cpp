#include "project/docreaders.h"

#include "base/text.h"
#include "project/readcache.h"

namespace vorlane::project {

namespace {

constexpr std::string_view kQuotes = "\"'";
constexpr std::string_view kHeaderCell = "| Status: ";

/// The value of a "| Status: " cell that starts at `pos` of `line`: up to
/// the first " |" after it or the end of the line, trimmed.
std::string headerCellValue(std::string_view line, size_t pos) {
  std::string_view rest = line.substr(pos + kHeaderCell.size());
  size_t end = rest.find(" |");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  return text::TrimSpace(rest);
}

/// One line of the REQ status walk.
enum class LineKind { kOther, kStatusLine, kHeaderCell };

/// Classifies a trimmed line: a "status:" key line (any case) or a line
/// holding a "| Status: " cell; `value` receives the value it carries.
LineKind classifyStatusLine(std::string_view line, std::string* value) {
  size_t colon = line.find(':');
  if (colon != std::string_view::npos &&
      text::EqualFold(text::TrimSpaceView(line.substr(0, colon)), "status")) {
    *value = text::Trim(text::TrimSpaceView(line.substr(colon + 1)), kQuotes);
    return LineKind::kStatusLine;
  }
  size_t cell = line.find(kHeaderCell);
  if (cell != std::string_view::npos) {
    *value = headerCellValue(line, cell);
    return LineKind::kHeaderCell;
  }
  return LineKind::kOther;
}

/// The value that decides a REQ's status. With `empty_decides` a status line
/// decides even when its value is empty; otherwise such lines are passed
/// over. `found` tells whether any line decided.
std::string reqDecidingStatus(std::string_view text, bool empty_decides, bool* found) {
  *found = false;
  text::SplitIter lines{text, "\n"};
  for (std::string_view raw; lines.Next(&raw);) {
    std::string_view line = text::TrimSpaceView(raw);
    std::string value;
    LineKind kind = classifyStatusLine(line, &value);
    if (kind == LineKind::kOther) continue;
    if (kind == LineKind::kStatusLine && value.empty() && !empty_decides) continue;
    *found = true;
    return value;
  }
  return "";
}

}  // namespace

bool reqStatusIsDone(std::string_view text) {
  return text::EqualFold(reqStatusValue(text), "done");
}

std::string reqStatusValue(std::string_view text) {
  bool found = false;
  return reqDecidingStatus(text, /*empty_decides=*/false, &found);
}

bool reqStatusIsOpen(std::string_view text) {
  bool found = false;
  std::string value = reqDecidingStatus(text, /*empty_decides=*/true, &found);
  return found && text::EqualFold(value, "open");
}

std::string resolveAdrStatus(std::string_view text) {
  std::string status = extractFrontmatterField(text, "status");
  if (!status.empty()) return status;
  text::SplitIter lines{text, "\n"};
  for (std::string_view raw; lines.Next(&raw);) {
    std::string_view line = text::TrimSpaceView(raw);
    size_t cell = line.find(kHeaderCell);
    if (cell != std::string_view::npos) return headerCellValue(line, cell);
  }
  return "";
}

bool statusIsNotAccepted(std::string_view status) {
  return text::EqualFold(status, "Draft") || text::EqualFold(status, "Proposed");
}

Result<std::vector<std::string>> parseBlockedADRs(const std::string& path) {
  auto content = readRegularFileShared(path);
  if (!content.ok()) return std::move(content).take_error();
  std::vector<std::string> names;
  bool inside = false;
  for (const std::string& line : text::Split(text::ReplaceAll(**content, "\r\n", "\n"), "\n")) {
    if (!inside) {
      inside = line == "## Blocked by ADRs";
      continue;
    }
    if (line.compare(0, 3, "## ") == 0) break;
    if (line.compare(0, 2, "- ") != 0) continue;
    std::vector<std::string> words = text::Fields(std::string_view(line).substr(2));
    if (!words.empty() && words[0].size() >= 3 &&
        words[0].compare(words[0].size() - 3, 3, ".md") == 0)
      names.push_back(words[0]);
  }
  return names;
}

std::string parseSquadFromFrontmatter(const std::string& path) {
  auto content = readRegularFileShared(path);
  if (!content.ok()) return "";
  text::SplitIter lines{**content, "\n"};
  for (std::string_view raw; lines.Next(&raw);) {
    std::string_view line = text::TrimSpaceView(raw);
    if (line.starts_with("squad:")) return text::TrimSpace(line.substr(6));
  }
  return "";
}

}  // namespace vorlane::project
