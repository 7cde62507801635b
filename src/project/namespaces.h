#pragma once
// Agent namespaces: the per-agent folders of a by_agent project, declared in
// `agents` or merely found on disk.
#include <set>
#include <string>
#include <vector>

#include "base/fs.h"
#include "config/config.h"

namespace vorlane::project {

/// The namespaces of `dir`: the non-empty declared agents in configured
/// order, each once, then the sub-folders of `dir` on disk (a symbolic link
/// is not a folder; "node_modules" never counts) in name order that are not
/// listed yet. Declared agents alone when `dir` cannot be listed. The
/// namespacing mode is not looked at.
std::vector<std::string> ResolveAgentNamespaces(const std::string& dir,
                                                const config::ProjectConfig& cfg);

/// ResolveAgentNamespaces over a listing of the directory already made
/// (`entries` as fs::ReadDir gives them; null when it could not be listed).
std::vector<std::string> agentNamespacesFromEntries(const config::ProjectConfig& cfg,
                                                    const std::vector<fs::FileInfo>* entries);

/// The namespaces of `dir` not in `declared` that are neither a lifecycle
/// state nor dot-prefixed, in namespace-list order.
std::vector<std::string> undeclaredNamespacesOnDisk(const std::string& dir,
                                                    const std::set<std::string>& declared,
                                                    const config::ProjectConfig& cfg);

/// The namespaces of `dir` not in `declared` whose name begins with ".", in
/// namespace-list order.
std::vector<std::string> dotPrefixedUndeclaredOnDisk(const std::string& dir,
                                                     const std::set<std::string>& declared,
                                                     const config::ProjectConfig& cfg);

}  // namespace vorlane::project
