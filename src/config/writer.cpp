#include "config/writer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/text.h"
#include "config/yaml_scalar.h"

namespace vorlane::config {

namespace {

// The WIP limit typed: a decimal integer with an optional sign; anything
// else, a number too large to hold, or one below 1 gives 1.
int64_t ParseWipLimit(const std::string& typed) {
  std::string s = text::TrimSpace(typed);
  size_t digits = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  if (digits >= s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos)
    return 1;
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < 1) return 1;
  return v;
}

}  // namespace

std::vector<std::string> parseCommaSeparated(std::string_view typed) {
  std::vector<std::string> out;
  for (const std::string& piece : text::Split(typed, ",")) {
    std::string t = text::TrimSpace(piece);
    if (!t.empty()) out.push_back(std::move(t));
  }
  if (out.empty()) out = DefaultConfig().ADRDirs;
  return out;
}

ConfigureFile buildConfigureFile(const ConfigureAnswers& answers) {
  const ProjectConfig defaults = DefaultConfig();
  std::vector<std::string> lines;
  int customised = 0;

  std::vector<std::string> adr_dirs = parseCommaSeparated(answers.adrDirs);
  if (adr_dirs != defaults.ADRDirs) {
    ++customised;
    lines.push_back("adr_dirs:");
    for (const std::string& d : adr_dirs) lines.push_back("  - " + YAMLScalar(d));
  }
  std::string req_dir = text::TrimSpace(answers.reqDir);
  if (req_dir != defaults.REQDir) {
    ++customised;
    lines.push_back("req_dir: " + YAMLScalar(req_dir));  // empty stays "req_dir: "
  }
  std::string roadmap_dir = text::TrimSpace(answers.roadmapDir);
  if (roadmap_dir != defaults.RoadmapDir) {
    ++customised;
    lines.push_back("roadmap_dir: " + YAMLScalar(roadmap_dir));
  }
  int64_t wip = ParseWipLimit(answers.wipLimit);
  if (wip != defaults.WipLimit) {
    ++customised;
    lines.push_back(fmt::format("wip_limit: {}", wip));
  }
  std::string marker = text::TrimSpace(answers.reqMarker);
  if (std::vector<std::string>{marker} != defaults.LinkFieldsReq) {
    ++customised;
    lines.push_back("link_fields:");
    lines.push_back("  req:");
    // Escaped, so that a marker holding a quote or a backslash cannot leave
    // a file that no later command can load.
    lines.push_back("    - " + YAMLDoubleQuoted(marker));
  }

  ConfigureFile file;
  file.text = "# vorlane.yaml — gerado por vorlane configure\n";
  if (!lines.empty()) file.text += text::Join(lines, "\n") + "\n";
  file.customised = customised;
  return file;
}

}  // namespace vorlane::config
