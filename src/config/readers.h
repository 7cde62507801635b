#pragma once
// Light readers of a vorlane.yaml given as text or found under a project
// root. They leave the process-wide configuration alone, never print and
// never end the process: text that is not valid YAML (or too large once its
// aliases are expanded) gives their defaults.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::config {

/// The document directories of a configuration.
struct ProjectDirs {
  std::string REQDir;
  std::string RoadmapDir;
  std::vector<std::string> ADRDirs;  ///< each passed through ExpandPath
};

/// `req_dir`, `roadmap_dir` and `adr_dirs` of `content`, read over the
/// defaults ("docs/req", "docs/roadmaps", ["docs/adr"]).
ProjectDirs ParseDirsFromContent(std::string_view content);

/// Only the `rules` entries with a scalar value that `content` itself
/// declares (no defaults); empty for invalid text.
std::map<std::string, std::string> ParseRulesFromContent(std::string_view content);

/// The roadmap namespacing of a project and its agents.
struct NamespacingConfig {
  std::string Namespacing;
  std::vector<std::string> Agents;
};

/// `roadmap_namespacing` and `agents` of `<root>/vorlane.yaml`, read over an
/// empty record: ("flat", no agents) when the file cannot be read; an empty
/// namespacing when the file has no such key or is not valid YAML.
NamespacingConfig ReadNamespacingConfig(const std::string& root);

/// `agent_conventions` of `<root>/vorlane.yaml`; empty when the file cannot
/// be read or has no such key.
std::string ReadAgentConventions(const std::string& root);

}  // namespace vorlane::config
