#pragma once
// The project's settings: built-in defaults overlaid with vorlane.yaml.
#include <cstdint>
#include <map>

#include "base/error.h"
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::config {

/// The project configuration file, read from the working directory.
inline constexpr std::string_view kConfigFileName = "vorlane.yaml";

/// Project set-up answers that the update re-applies; top-level keys of the
/// file (hooks, ci, backend, frontend, pkg_manager, agent_conventions).
struct UpdateConfig {
  std::string Hooks;
  std::string CI;
  std::string Backend;
  std::string Frontend;
  std::string PkgManager;
  std::string AgentConventions;
  bool operator==(const UpdateConfig&) const = default;
};

/// Tracker settings; top-level keys of the file (linear_api_key,
/// linear_team_id, jira_base_url, jira_email, jira_token, jira_project).
struct SyncConfig {
  std::string LinearAPIKey;
  std::string LinearTeamID;
  std::string JiraBaseURL;
  std::string JiraEmail;
  std::string JiraToken;
  std::string JiraProject;
  bool operator==(const SyncConfig&) const = default;
};

/// The credential guard's settings (credential_guard → mode).
struct CredentialGuardConfig {
  std::string Mode;  ///< "warn" or "block"
  bool operator==(const CredentialGuardConfig&) const = default;
};

/// The parsed configuration. `DefaultConfig` gives the built-in values.
struct ProjectConfig {
  std::vector<std::string> ADRDirs;
  std::string REQDir;
  std::string RoadmapDir;
  std::string RoadmapNamespacing;
  std::vector<std::string> Agents;
  std::string GovernanceMode;  ///< empty means strict
  std::string LenientUntil;
  int64_t WipLimit = 0;
  bool WipBySquad = false;
  int64_t StaleWIPDays = 0;
  bool RequireReqInCommit = false;
  std::vector<std::string> LinkFieldsReq;
  std::vector<std::string> LinkFieldsADR;
  std::vector<std::string> LinkFieldsRoadmap;
  std::vector<std::string> AcceptanceMarkers;
  std::map<std::string, std::string> Rules;  ///< rule id → severity text
  std::string TraceIdField;                  ///< empty turns the trace-id rules off
  bool StrictCIPaths = false;
  std::string Forge;
  UpdateConfig Update;
  SyncConfig Sync;
  CredentialGuardConfig CredentialGuard;
  std::map<std::string, std::string> AgentModels;
  bool operator==(const ProjectConfig&) const = default;
};

/// The built-in defaults, with the ten default rule severities.
ProjectConfig DefaultConfig();

/// What the shell prints when vorlane.yaml is malformed.
inline constexpr std::string_view kMalformedMessage =
    "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do arquivo "
    "antes de continuar.";

/// The built-in defaults overlaid with the configuration file at `path`,
/// read afresh: a missing or unreadable file leaves the defaults. Fails
/// with kMalformedConfig (message kMalformedMessage) when the file is not
/// valid YAML, holds a second document, or expands beyond the reader's
/// budget. For callers that must see the file as it is now (the dashboard,
/// a command that has just written it).
Result<ProjectConfig> ReadProjectConfig(const std::string& path);

/// The process-wide configuration: ReadProjectConfig of vorlane.yaml in the
/// working directory, read by the first call only (concurrent first calls
/// wait for it); every later call returns the same result, the error
/// included. Commands return its error; the shell prints the message.
Result<ProjectConfig> Load();

}  // namespace vorlane::config
