#include "project/frontmatter.h"

#include "base/text.h"

namespace vorlane::project {

namespace {

constexpr std::string_view kQuotes = "\"'";

std::string cleanValue(std::string_view raw) {
  return text::Trim(text::TrimSpaceView(raw), kQuotes);
}

/// Visits the lines of the block that a first line of "---" (trimmed)
/// opens, up to the next such line or the end, until `visit` returns true.
template <typename Visit>
void visitLineBlock(std::string_view text, Visit visit) {
  text::SplitIter lines{text, "\n"};
  std::string_view line;
  if (!lines.Next(&line) || text::TrimSpaceView(line) != "---") return;
  while (lines.Next(&line)) {
    if (text::TrimSpaceView(line) == "---") return;
    if (visit(line)) return;
  }
}

/// The rest of the trimmed `line` after `key` + ":", when it begins so.
bool exactKeyValue(std::string_view line, std::string_view key, std::string* value) {
  line = text::TrimSpaceView(line);
  if (line.size() <= key.size() || line[key.size()] != ':' || !line.starts_with(key)) return false;
  *value = cleanValue(line.substr(key.size() + 1));
  return true;
}

}  // namespace

std::string FrontmatterField(std::string_view text, std::string_view key) {
  if (text.substr(0, 3) != "---") return "";
  std::string_view rest = text.substr(3);
  size_t end = rest.find("\n---");
  if (end == std::string_view::npos) return "";
  text::SplitIter lines{rest.substr(0, end), "\n"};
  std::string value;
  for (std::string_view raw; lines.Next(&raw);)
    if (exactKeyValue(raw, key, &value)) return value;
  return "";
}

std::string FrontmatterLineField(std::string_view text, std::string_view key) {
  std::string value;
  visitLineBlock(text, [&](std::string_view line) { return exactKeyValue(line, key, &value); });
  return value;
}

std::string FrontmatterFieldAnyCase(std::string_view text, std::string_view key) {
  std::string value;
  visitLineBlock(text, [&](std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    if (!text::EqualFold(text::TrimSpaceView(line.substr(0, colon)), key)) return false;
    value = cleanValue(line.substr(colon + 1));
    return true;
  });
  return value;
}

}  // namespace vorlane::project
