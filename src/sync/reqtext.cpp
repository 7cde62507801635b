#include "sync/reqtext.h"

#include <vector>

#include "base/text.h"

namespace vorlane::sync {

namespace {

constexpr size_t kMaxLine = 65536;

std::string Prefix(std::string_view field) { return "| " + std::string(field) + ":"; }

}  // namespace

bool isStatusOpen(std::string_view text) {
  text::SplitIter lines{text, "\n"};
  for (std::string_view line; lines.Next(&line);)
    if (line.find("| Status:") != std::string_view::npos)
      return line.find("Status: Open") != std::string_view::npos;
  return false;
}

std::string extractField(std::string_view text, std::string_view field) {
  const std::string prefix = Prefix(field);
  text::SplitIter lines{text, "\n"};
  for (std::string_view line; lines.Next(&line);) {
    std::string_view trimmed = text::TrimSpaceView(line);
    if (trimmed.substr(0, prefix.size()) == prefix)
      return text::TrimSpace(trimmed.substr(prefix.size()));
  }
  return "";
}

std::string extractREQTitle(std::string_view text) {
  constexpr std::string_view kTitle = "# REQ: ";
  text::SplitIter lines{text, "\n"};
  for (std::string_view line; lines.Next(&line);)
    if (line.substr(0, kTitle.size()) == kTitle) return std::string(line.substr(kTitle.size()));
  return "";
}

std::string extractMotivation(std::string_view text) {
  std::string collected;
  bool inside = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos
                                                                             : end - pos);
    if (line.size() >= kMaxLine) break;
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("## Motivation") || line.starts_with("## Motivação")) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.starts_with("## ")) break;
    collected.append(line);
    collected.push_back('\n');
  }
  return text::TrimSpace(collected);
}

std::string injectField(std::string_view text, std::string_view field, std::string_view id) {
  const std::string prefix = Prefix(field);
  const std::string link = prefix + " " + std::string(id);
  std::vector<std::string> lines = text::Split(text, "\n");
  for (std::string& line : lines) {
    if (text::TrimSpaceView(line).substr(0, prefix.size()) == prefix) {
      line = link;
      return text::Join(lines, "\n");
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("| Status:") != std::string::npos) {
      lines.insert(lines.begin() + static_cast<long>(i) + 1, link);
      break;
    }
  }
  return text::Join(lines, "\n");
}

}  // namespace vorlane::sync
