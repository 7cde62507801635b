#include "config/config.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/fs.h"
#include "config/parse.h"

namespace vorlane::config {

std::function<void(int)> exitProcess = [](int status) { std::exit(status); };

namespace {

constexpr const char* kMalformedMessage =
    "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do arquivo antes de "
    "continuar.\n";

ProjectConfig& Record() {
  static ProjectConfig record;
  return record;
}

}  // namespace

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

ProjectConfig Load() {
  static std::once_flag once;
  std::call_once(once, [] {
    ProjectConfig& record = Record();
    record = DefaultConfig();
    auto bytes = fs::ReadFile(std::string(kConfigFileName));
    if (!bytes.ok()) return;  // missing or unreadable: the defaults stand
    auto parsed = ParseConfig(*bytes);
    if (!parsed.ok()) {
      std::fputs(kMalformedMessage, stderr);
      std::fflush(stderr);
      exitProcess(1);
      return;
    }
    record = std::move(*parsed);
  });
  return Record();
}

}  // namespace vorlane::config
