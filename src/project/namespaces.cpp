/*
 * Builds the list of agent namespaces by merging declared agents with sub-folders found on disk,
 * and derives filtered lists of the undeclared ones. ResolveAgentNamespaces lists the folder with
 * readDirTypes and hands the entries, or null on failure, to agentNamespacesFromEntries, which
 * does the merging. The two undeclared-list functions run ResolveAgentNamespaces and keep the
 * names outside the caller's `declared` set that pass a filter.
 */
#include "project/namespaces.h"

#include <algorithm>

#include "base/text.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/readcache.h"

namespace vorlane::project {

namespace {

using NamespaceFilter = bool (*)(const std::string& name);

bool isPlainUndeclared(const std::string& name) {
  // The empty check keeps name[0] from being read on an empty string.
  return !isLifecycleState(name) && (name.empty() || name[0] != '.');
}

bool isDotPrefixed(const std::string& name) { return !name.empty() && name[0] == '.'; }

std::vector<std::string> filteredUndeclared(const std::string& dir,
                                            const std::set<std::string>& declared,
                                            const config::ProjectConfig& cfg,
                                            NamespaceFilter keep) {
  std::vector<std::string> out;
  // The range-for keeps the returned list alive, so its names can be moved out; the order follows
  // the namespace list, configured agents first.
  for (std::string& name : ResolveAgentNamespaces(dir, cfg))
    if (declared.count(name) == 0 && keep(name)) out.push_back(std::move(name));
  return out;
}

}  // namespace

std::vector<std::string> agentNamespacesFromEntries(const config::ProjectConfig& cfg,
                                                    const std::vector<fs::FileInfo>* entries) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& agent : cfg.Agents)
    if (!agent.empty() && seen.insert(agent).second) names.push_back(agent);
  if (entries == nullptr) return names;
  // fs::ReadDir sorts by name and reports each entry as lstat sees it, so a
  // symbolic link to a folder is not a folder here.
  for (const fs::FileInfo& e : *entries)
    if (e.is_dir() && e.name != "node_modules" && seen.insert(e.name).second)
      names.push_back(e.name);
  return names;
}

std::vector<std::string> ResolveAgentNamespaces(const std::string& dir,
                                                const config::ProjectConfig& cfg) {
  // An empty dir is not listed at all, so only declared agents come back.
  if (dir.empty()) return agentNamespacesFromEntries(cfg, nullptr);
  auto entries = readDirTypes(dir);
  // The listing error is dropped; callers cannot tell a missing folder from one with no
  // sub-folders.
  return agentNamespacesFromEntries(cfg, entries.ok() ? &*entries : nullptr);
}

std::vector<std::string> undeclaredNamespacesOnDisk(const std::string& dir,
                                                    const std::set<std::string>& declared,
                                                    const config::ProjectConfig& cfg) {
  return filteredUndeclared(dir, declared, cfg, isPlainUndeclared);
}

std::vector<std::string> dotPrefixedUndeclaredOnDisk(const std::string& dir,
                                                     const std::set<std::string>& declared,
                                                     const config::ProjectConfig& cfg) {
  return filteredUndeclared(dir, declared, cfg, isDotPrefixed);
}

}  // namespace vorlane::project
