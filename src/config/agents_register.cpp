#include "config/agents_register.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "base/fs.h"
#include "base/text.h"
#include "config/config.h"
#include "config/parse.h"
#include "config/yaml_scalar.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::config {

namespace {

std::string_view TrimRightBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// `agents:` at column 1 with nothing after it but blanks or a comment.
bool OpensAgentsBlock(std::string_view line) {
  line = TrimRightBlanks(line);
  if (line.substr(0, 7) != "agents:") return false;
  std::string_view rest = line.substr(7);
  if (rest.empty()) return true;
  // A comment needs a blank before its '#'; "agents: # registered" opens the
  // block just the same, and missing it would add a second `agents:` key that
  // hides the first one's agents.
  if (rest.front() != ' ' && rest.front() != '\t') return false;
  size_t first = rest.find_first_not_of(" \t");
  return first != std::string_view::npos && rest[first] == '#';
}

// A sequence item: a dash and a blank after any number of blanks (so lists
// written flush left or indented by four are recognised too), or after one
// tab. Sets `*indent` to the blanks to reuse for a new item.
bool IsItem(std::string_view line, std::string* indent) {
  line = TrimRightBlanks(line);
  if (line.substr(0, 3) == "\t- ") {
    *indent = "  ";
    return true;
  }
  size_t n = line.find_first_not_of(' ');
  if (n == std::string_view::npos) return false;
  std::string_view rest = line.substr(n);
  if (rest == "-" || rest.substr(0, 2) == "- ") {
    *indent = std::string(n, ' ');
    return true;
  }
  return false;
}

}  // namespace

Status appendAgentTextual(const std::string& project_root, const std::string& path,
                          std::string_view content, const std::string& agent) {
  std::vector<std::string> lines = text::Split(content, "\n");

  for (const std::string& line : lines) {
    std::string t = text::TrimSpace(line);
    if (t.compare(0, 7, "agents:") != 0) continue;
    if (text::TrimSpace(std::string_view(t).substr(7)).compare(0, 1, "[") == 0)
      return MakeError("vorlane.yaml has agents: in inline-flow format; edit " + path +
                       " manually to add " + text::Quote(agent));
  }

  long start = -1;
  long insert_at = -1;
  std::string indent = "  ";
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (OpensAgentsBlock(line)) {
      start = insert_at = static_cast<long>(i);
      indent = "  ";
      continue;
    }
    if (start < 0) continue;
    std::string item_indent;
    if (IsItem(line, &item_indent)) {
      insert_at = static_cast<long>(i);
      indent = item_indent;
      continue;
    }
    if (line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t') continue;
    break;
  }

  const std::string item = indent + "- " + YAMLScalar(agent);
  if (start < 0) {
    while (!lines.empty() && TrimRightBlanks(lines.back()).empty()) lines.pop_back();
    lines.push_back("agents:");
    lines.push_back(item);
    lines.emplace_back();
  } else {
    lines.insert(lines.begin() + insert_at + 1, item);
  }

  if (project_root.empty())
    return pathguard::RefuseUnverifiableRoot(path, MakeError("project root unknown"));
  return pathguard::WriteInPlace(project_root, path, text::Join(lines, "\n"), 0644,
                                 pathguard::WriteMode::kTruncate);
}

Status AppendAgentToConfig(const std::string& project_root, const std::string& path,
                           const std::string& agent) {
  auto bytes = fs::ReadRegularFile(path);
  if (!bytes.ok()) {
    if (bytes.error().Is(ErrorKind::kNotExist)) return Status::Ok();
    return std::move(bytes).take_error();
  }
  // Over the defaults: text that cannot be read leaves the namespacing "flat".
  ProjectConfig cfg = DefaultConfig();
  if (!parse(*bytes, cfg).ok()) cfg = DefaultConfig();
  if (cfg.RoadmapNamespacing != "by_agent") return Status::Ok();
  if (std::find(cfg.Agents.begin(), cfg.Agents.end(), agent) != cfg.Agents.end())
    return Status::Ok();
  return appendAgentTextual(project_root, path, *bytes, agent);
}

}  // namespace vorlane::config
