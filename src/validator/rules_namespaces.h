#pragma once
// The two rules that report agent namespace folders nobody declared.
#include <string>
#include <vector>

#include "config/config.h"

namespace vorlane::validator {

/// Rule agent_namespace_undeclared over `cfg`: one message per undeclared
/// namespace folder of roadmap_dir and req_dir, by name; nothing unless the
/// project is by_agent.
std::vector<std::string> validateAgentNamespaceUndeclared(const config::ProjectConfig& cfg);

/// Rule agent_namespace_hidden over `cfg`: one message per undeclared
/// dot-prefixed namespace folder; nothing unless the project is by_agent.
std::vector<std::string> hiddenNamespaceWarnings(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
