/*
 * Reads and rewrites the YAML front matter and body of markdown assets. SplitFrontmatter
 * normalises line endings and outer whitespace, then cuts the text into the lines between "---\n"
 * and the first later "\n---", a head ending at those dashes, and a tail. Most functions start
 * from that split and rebuild with Join, so they return normalised text. Key lines are recognised
 * by their first colon, and values are read with spaces trimmed and double quotes removed.
 */
#include "integrations/frontmatter.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "base/text.h"
#include "config/yaml_scalar.h"
#include "integrations/models.h"

namespace vorlane::integrations {

namespace {

constexpr std::string_view kSignatureDash = "— ";  // em dash and blank

// A normalised text cut at its front matter.
struct Split {
  std::string text;                // normalised
  bool has_frontmatter = false;
  std::vector<std::string> lines;  // between "---\n" and the closing "\n---"
  std::string head;                // through the closing dashes
  std::string tail;                // after them
};

// For "---\nname: a\n---\nbody" the close is at 11, lines holds "name: a", head is "---\nname:
// a\n---", and tail is "\nbody".
Split SplitFrontmatter(std::string_view raw) {
  Split s;
  s.text = text::TrimSpace(NormalizeCRLF(raw));
  if (s.text.size() <= 3 || !s.text.starts_with("---\n")) return s;
  // The search starts at 4, so an empty block such as "---\n---" finds no close and counts as
  // having no front matter.
  const size_t close = s.text.find("\n---", 4);
  if (close == std::string::npos) return s;
  s.has_frontmatter = true;
  s.lines = text::Split(std::string_view(s.text).substr(4, close - 4), "\n");
  s.head = s.text.substr(0, close + 4);
  s.tail = s.text.substr(close + 4);
  return s;
}

// The key of a key line, or nothing for other lines.
std::optional<std::string> KeyOf(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return text::TrimSpace(line.substr(0, colon));
}

// Keeps everything after the first colon, including the leading space; callers only pass lines
// whose key matched, so a colon is present.
std::string_view RawValue(std::string_view line) { return line.substr(line.find(':') + 1); }

bool IsQuoted(std::string_view raw) {
  const std::string v = text::TrimSpace(raw);
  return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

// Trims spaces, then double quotes, from both ends.
std::string Unquoted(std::string_view raw) { return text::Trim(text::TrimSpace(raw), "\""); }

// The tail starts with the newline after the closing dashes, or is empty, so appending it directly
// restores the layout.
std::string Join(const Split& s) { return "---\n" + text::Join(s.lines, "\n") + "\n---" + s.tail; }

// A replacement value for a key line whose old value was `raw`. Values that
// YAML reads back unchanged as plain scalars stay as they are; others are
// quoted with escapes, so that a description holding ": " or " #" does not
// break the front matter for the harness that reads it.
std::string FieldValue(std::string_view raw, std::string_view value) {
  // A value that was quoted stays double-quoted.
  return IsQuoted(raw) ? config::YAMLDoubleQuoted(value) : config::YAMLScalar(value);
}

}  // namespace

std::string NormalizeCRLF(std::string_view t) { return text::ReplaceAll(t, "\r\n", "\n"); }

// The result always ends in exactly one newline.
std::string normalizeMarkdown(std::string_view t) { return text::TrimSpace(t) + "\n"; }

MarkdownParts markdownParts(std::string_view t) {
  Split s = SplitFrontmatter(t);
  MarkdownParts p;
  if (!s.has_frontmatter) {
    p.Body = s.text;
    return p;
  }
  // If a key repeats, the later line wins.
  for (const std::string& line : s.lines) {
    std::optional<std::string> key = KeyOf(line);
    if (!key) continue;
    if (*key == "name") p.Name = Unquoted(RawValue(line));
    if (*key == "description") p.Description = Unquoted(RawValue(line));
    if (*key == "model") p.Model = Unquoted(RawValue(line));
  }
  p.Body = text::TrimSpace(s.tail);
  return p;
}

std::optional<std::string> frontmatterName(std::string_view t) {
  Split s = SplitFrontmatter(t);
  if (!s.has_frontmatter) return std::nullopt;
  // Only the first name line decides: an empty value gives nothing rather than trying a later
  // line.
  for (const std::string& line : s.lines) {
    if (KeyOf(line) != "name") continue;
    std::string v = Unquoted(RawValue(line));
    if (v.empty()) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

std::string rewriteFrontmatterFields(std::string_view t, std::string_view name,
                                     std::string_view description) {
  Split s = SplitFrontmatter(t);
  if (!s.has_frontmatter) return s.text;
  // Every name and description line is rewritten, keeping the key text before the colon as it was;
  // missing keys are not added.
  for (std::string& line : s.lines) {
    std::optional<std::string> key = KeyOf(line);
    if (key != "name" && key != "description") continue;
    const std::string_view value = *key == "name" ? name : description;
    const size_t colon = line.find(':');
    line = line.substr(0, colon) + ": " + FieldValue(RawValue(line), value);
  }
  return Join(s);
}

Result<std::string> rewriteFrontmatterModelLine(std::string_view t, std::string_view model) {
  // Checked before splitting, so a model holding a newline fails even for text with no front
  // matter.
  if (containsControlChar(model))
    return MakeError(fmt::format(
        "model value contains control character and was rejected: model IDs never require "
        "newlines or other control characters (got {})",
        text::Quote(model)));
  Split s = SplitFrontmatter(t);
  if (!s.has_frontmatter) return s.text;
  bool replaced = false;
  for (std::string& line : s.lines) {
    if (KeyOf(line) != "model") continue;
    // The model is written as given, without escaping, keeping the old line's quoting.
    line = IsQuoted(RawValue(line)) ? "model: \"" + std::string(model) + "\""
                                    : "model: " + std::string(model);
    replaced = true;
    break;
  }
  // Only the first model line is replaced; with none, the line is added at the end of the block.
  if (!replaced) s.lines.push_back("model: " + std::string(model));
  return Join(s);
}

std::string removeFrontmatterModelLine(std::string_view t) {
  Split s = SplitFrontmatter(t);
  if (!s.has_frontmatter) return s.text;
  std::vector<std::string> kept;
  for (std::string& line : s.lines)
    if (KeyOf(line) != "model") kept.push_back(std::move(line));
  // When nothing was removed, the normalised text is returned as it is.
  if (kept.size() == s.lines.size()) return s.text;
  s.lines = std::move(kept);
  return Join(s);
}

// With front matter the line goes after the closing dashes, separated by one blank line on each
// side. The tail's leading newlines are dropped, so "---\nname: a\n---\nbody" with "Hi" becomes
// "---\nname: a\n---\n\nHi\n\nbody".
std::string insertBodyPrefix(std::string_view t, std::string_view line) {
  Split s = SplitFrontmatter(t);
  if (line.empty()) return s.text;
  if (!s.has_frontmatter) return std::string(line) + "\n\n" + s.text;
  std::string out = s.head + "\n\n" + std::string(line);
  const size_t rest = s.tail.find_first_not_of('\n');
  if (rest != std::string::npos) out += "\n\n" + s.tail.substr(rest);
  return out;
}

// Scans the body from its last line up for a line starting with the dash, holding ", " and at
// least one character after it, and replaces the text before the comma. "— Ada, architect" with
// "Bo" gives "— Bo, architect". An empty name or no match returns the input unnormalised.
std::string rewriteSignatureLine(std::string_view t, std::string_view display_name) {
  if (display_name.empty()) return std::string(t);
  Split s = SplitFrontmatter(t);
  std::vector<std::string> lines =
      text::Split(s.has_frontmatter ? std::string_view(s.tail) : std::string_view(s.text), "\n");
  for (size_t i = lines.size(); i-- > 0;) {
    std::string_view line = lines[i];
    if (!line.starts_with(kSignatureDash)) continue;
    std::string_view rest = line.substr(kSignatureDash.size());
    const size_t comma = rest.find(", ");
    if (comma == std::string_view::npos || comma + 2 >= rest.size()) continue;
    lines[i] = std::string(kSignatureDash) + std::string(display_name) + ", " +
               std::string(rest.substr(comma + 2));
    // The tail's first split element is empty, so joining puts back the newline that follows the
    // head.
    return s.head + text::Join(lines, "\n");
  }
  return std::string(t);
}

std::string greetingLine(const identity::AgentIdentity& entry, std::string_view nickname) {
  // Without a nickname, only the display name is stated.
  if (nickname.empty()) return fmt::format("You are {}.", entry.DisplayName);
  return fmt::format("You are {}. Address the user as {}.", entry.DisplayName, nickname);
}

}  // namespace vorlane::integrations
