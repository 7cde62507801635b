#pragma once
// The agent-model map (agent family → pinned model version) for installs
// into the user's home (the global scope) or into the project.
#include <map>
#include <string>

#include "base/error.h"

namespace vorlane::config {

/// Where `LoadGlobalAgentModels` found agent models.
enum AgentModelsSource : int {
  kAgentModelsNone = 0,       ///< nowhere
  kAgentModelsGlobal = 1,     ///< in the global file
  kAgentModelsProject = 2,    ///< only in the project's file, which the global scope ignores
  kAgentModelsMalformed = 3,  ///< the global file is not valid YAML or holds two documents
};

/// The global agent models and where they came from.
struct GlobalAgentModels {
  std::map<std::string, std::string> models;  ///< filled only for kAgentModelsGlobal
  int source = kAgentModelsNone;
};

/// `agent_models` of `<home>/.vorlane/vorlane.yaml`: the entries with source
/// 1 when it declares any; source 3 when the file is malformed (tested as
/// `Load` does); otherwise no entries and the source `cwdAgentModelsSource`
/// of `project_dir` gives. Never prints, never ends the process.
GlobalAgentModels LoadGlobalAgentModels(const std::string& home_dir,
                                        const std::string& project_dir);

/// 2 when `<project_dir>/vorlane.yaml` can be read and declares at least one
/// `agent_models` entry; 0 otherwise (also for an empty `project_dir` and for
/// a file that is not valid YAML).
int cwdAgentModelsSource(const std::string& project_dir);

/// The agent models an install into `scope` uses and the notice the caller
/// prints as one line on standard error when it is not empty.
struct ResolvedAgentModels {
  std::map<std::string, std::string> models;
  std::string notice;
};

/// Scope "global": `LoadGlobalAgentModels` and the notice of its source
/// (none for 1). Any other scope: `AgentModels` of the process-wide
/// configuration (`Load`) and no notice; the only failure is Load's.
Result<ResolvedAgentModels> ResolveAgentModels(const std::string& scope,
                                               const std::string& home_dir,
                                               const std::string& project_dir);

}  // namespace vorlane::config
