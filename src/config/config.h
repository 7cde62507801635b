#pragma once
// The project's settings: built-in defaults overlaid with vorlane.yaml.
#include <cstdint>
#include <functional>
#include <map>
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

/// The process-wide configuration. The first call builds the defaults and
/// applies vorlane.yaml of the current directory (a missing or unreadable
/// file leaves the defaults); concurrent first calls wait for it. When the
/// file is not valid YAML, holds a second document, or expands beyond the
/// reader's budget, it prints the malformed-file message on standard error
/// and calls `exitProcess(1)`; if that returns, the defaults stand. Every
/// later call returns a copy of the same record.
ProjectConfig Load();

/// Ends the process with the given status (std::exit by default); tests
/// replace it.
extern std::function<void(int)> exitProcess;

}  // namespace vorlane::config
