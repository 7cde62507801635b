/*
 * Builds the project configuration. DefaultConfig supplies the built-in values, ReadProjectConfig
 * overlays a file's text on them through ParseConfig, and Load keeps a single ReadProjectConfig
 * result for vorlane.yaml in the working directory.
 */
#include "config/config.h"

#include "base/fs.h"
#include "config/parse.h"

namespace vorlane::config {

ProjectConfig DefaultConfig() {
  ProjectConfig cfg;
  cfg.ADRDirs = {"docs/adr"};
  cfg.REQDir = "docs/req";
  cfg.RoadmapDir = "docs/roadmaps";
  cfg.RoadmapNamespacing = "flat";
  cfg.WipLimit = 1;
  cfg.StaleWIPDays = 7;
  cfg.LinkFieldsReq = {"REQ:"};
  cfg.LinkFieldsADR = {"ADR:"};
  cfg.LinkFieldsRoadmap = {"Roadmap:"};
  cfg.AcceptanceMarkers = {"## Acceptance Criteria", "## Critérios de Aceite"};
  cfg.Rules = {
      {"wip_has_req", "error"},
      {"wip_acceptance", "error"},
      {"wip_limit", "error"},
      {"stale_wip", "warning"},
      {"adr_orphan", "warning"},
      {"ref_targets_exist", "error"},
      {"folder_status", "warning"},
      {"filename_uniqueness", "error"},
      {"blocked_by_draft_adr", "error"},
      {"adr_accepted_when_req_done", "error"},
  };
  cfg.CredentialGuard.Mode = "warn";
  return cfg;
}

Result<ProjectConfig> ReadProjectConfig(const std::string& path) {
  auto bytes = fs::ReadRegularFile(path);
  if (!bytes.ok()) return DefaultConfig();  // missing or unreadable: the defaults stand
  auto parsed = ParseConfig(*bytes);
  // Every parse failure is reported with the same malformed-config message and kind, and the
  // parser's own error text is dropped.
  if (!parsed.ok()) return MakeError(std::string(kMalformedMessage), ErrorKind::kMalformedConfig);
  return std::move(*parsed);
}

Result<ProjectConfig> Load() {
  // A function-local static is initialised once, so an error result is kept as well and the file
  // is never read again.
  static const Result<ProjectConfig> loaded = ReadProjectConfig(std::string(kConfigFileName));
  return loaded;
}

}  // namespace vorlane::config
