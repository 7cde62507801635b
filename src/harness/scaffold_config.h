#pragma once
// A project's set-up choices, carried through every writer of the scaffold:
// `init` fills it from its questions, the project update and the scaffold
// doctor from the configuration's update keys. A plain value record; no
// writer changes the caller's copy.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::harness {

struct ScaffoldConfig {
  std::string ProjectType;         ///< "fullstack", "frontend", "backend", "governance"
  std::string ProjectName;         ///< free text, may be empty
  std::string Frontend;            ///< "react", "vue", "angular" or empty
  std::string Backend;             ///< "go", "java", "node", "python" or empty
  std::string BackendFramework;    ///< per back end, or empty
  std::string PkgManager;          ///< "npm", "pnpm", "yarn", "bun" or empty
  std::string Hooks;               ///< "husky", "lefthook", "none"
  std::string CI;                  ///< "github-actions", "gitlab-ci", "none"
  bool BrownfieldMode = false;
  std::chrono::system_clock::time_point LenientUntil{};  ///< zero unless brownfield
  int64_t WipLimit = 0;
  bool WipBySquad = false;
  bool RequireReqInCommit = false;
  std::string Forge;               ///< empty (detect), "github", "gitlab", "bitbucket", "azure"
  std::string AgentConventions;    ///< several lines
  std::string RoadmapNamespacing;  ///< "flat", "by_agent" or empty
  std::vector<std::string> Agents;
};

}  // namespace vorlane::harness
