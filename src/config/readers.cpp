/*
 * Reads single settings from vorlane.yaml text without touching any process-wide configuration.
 * Each reader parses over a starting record: the defaults for the directories, and an empty record
 * for rules, namespacing and agent conventions. ParseOver returns that starting record unchanged
 * when parse fails. The two file readers return fixed values when the file under root cannot be
 * read.
 */
#include "config/readers.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/parse.h"

namespace vorlane::config {
namespace {

// A record with no defaults: empty texts, lists and maps.
ProjectConfig EmptyRecord() {
  ProjectConfig cfg;
  initConfigMaps(cfg);
  return cfg;
}

// `text` applied to `cfg`; when it is too large once expanded, `fallback`.
ProjectConfig ParseOver(std::string_view text, ProjectConfig cfg) {
  // A copy of the starting record, returned unchanged when parse fails.
  ProjectConfig fallback = cfg;
  if (!parse(text, cfg).ok()) return fallback;
  return cfg;
}

}  // namespace

ProjectDirs ParseDirsFromContent(std::string_view content) {
  ProjectConfig cfg = ParseOver(content, DefaultConfig());
  return ProjectDirs{cfg.REQDir, cfg.RoadmapDir, cfg.ADRDirs};
}

std::map<std::string, std::string> ParseRulesFromContent(std::string_view content) {
  return ParseOver(content, EmptyRecord()).Rules;
}

NamespacingConfig ReadNamespacingConfig(const std::string& root) {
  auto bytes = fs::ReadRegularFile(path::Join(root, kConfigFileName));
  if (!bytes.ok()) return NamespacingConfig{"flat", {}};
  ProjectConfig cfg = ParseOver(*bytes, EmptyRecord());
  return NamespacingConfig{cfg.RoadmapNamespacing, cfg.Agents};
}

std::string ReadAgentConventions(const std::string& root) {
  auto bytes = fs::ReadRegularFile(path::Join(root, kConfigFileName));
  if (!bytes.ok()) return {};
  return ParseOver(*bytes, EmptyRecord()).Update.AgentConventions;
}

}  // namespace vorlane::config
