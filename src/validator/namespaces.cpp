/*
 * Finds agent namespace folders under roadmap_dir and req_dir that agents: does not declare, and
 * turns them into two message lists: plain names become undeclared-namespace messages,
 * dot-prefixed names become warnings. ResolveAgentNamespaces lists the declared agents first and
 * then each real subfolder; filteredUndeclared drops the declared ones and applies a filter;
 * namespaceFindings merges both folders by name and records where each was seen. The overloads
 * without arguments load the config first.
 */
#include "validator/regularfile.h"
#include "validator/namespaces.h"

#include <algorithm>

#include "base/text.h"
#include "validator/checks.h"
#include "validator/lifecycle.h"
#include "validator/locators.h"

namespace vorlane::validator {

namespace {

using NamespaceFilter = bool (*)(const std::string& name);

// A name counts as plain when it is not a lifecycle state folder and does not start with '.'; an
// empty name counts as plain.
bool isPlainUndeclared(const std::string& name) {
  return !isLifecycleState(name) && (name.empty() || name[0] != '.');
}

bool isDotPrefixed(const std::string& name) { return !name.empty() && name[0] == '.'; }

std::vector<std::string> filteredUndeclared(const std::string& dir,
                                            const std::set<std::string>& declared,
                                            const config::ProjectConfig& cfg,
                                            NamespaceFilter keep) {
  std::vector<std::string> out;
  // The resolved list begins with the declared agents, which the declared check always removes, so
  // only folders found on disk can pass.
  for (std::string& name : ResolveAgentNamespaces(dir, cfg))
    if (declared.count(name) == 0 && keep(name)) out.push_back(std::move(name));
  return out;
}

/// The namespace folders of roadmap_dir and req_dir that `keep` selects,
/// each paired with where it was found ("roadmap_dir", "req_dir" or both),
/// sorted by name. Empty unless the project is by_agent.
std::vector<std::pair<std::string, std::string>> namespaceFindings(
    const config::ProjectConfig& cfg, NamespaceFilter keep) {
  std::vector<std::pair<std::string, std::string>> out;
  // Other layouts have no namespace folders, so nothing is reported.
  if (!isByAgent(cfg)) return out;
  std::set<std::string> declared(cfg.Agents.begin(), cfg.Agents.end());
  std::vector<std::string> in_roadmaps = filteredUndeclared(cfg.RoadmapDir, declared, cfg, keep);
  std::vector<std::string> in_reqs;
  // req_dir is optional; an empty roadmap_dir resolves to the declared agents alone, which leaves
  // nothing.
  if (!cfg.REQDir.empty()) in_reqs = filteredUndeclared(cfg.REQDir, declared, cfg, keep);
  // The set sorts and merges the two lists, so a name seen in both folders gives one entry; e.g.
  // "x" in both gives ("x", "roadmap_dir, req_dir").
  std::set<std::string> names(in_roadmaps.begin(), in_roadmaps.end());
  names.insert(in_reqs.begin(), in_reqs.end());
  for (const std::string& name : names) {
    std::vector<std::string> places;
    if (std::find(in_roadmaps.begin(), in_roadmaps.end(), name) != in_roadmaps.end())
      places.push_back("roadmap_dir");
    if (std::find(in_reqs.begin(), in_reqs.end(), name) != in_reqs.end())
      places.push_back("req_dir");
    out.emplace_back(name, text::Join(places, ", "));
  }
  return out;
}

}  // namespace

std::vector<std::string> agentNamespacesFromEntries(const config::ProjectConfig& cfg,
                                                    const std::vector<fs::FileInfo>* entries) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // Declared agents come first in config order, without empty names or repeats; they also seed
  // `seen`, so a folder with a declared name is not listed twice.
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
  if (dir.empty()) return agentNamespacesFromEntries(cfg, nullptr);
  // A folder that cannot be read is not reported here; the result is then the declared agents
  // alone.
  auto entries = readDirTypes(dir);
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

std::vector<std::string> validateAgentNamespaceUndeclared(const config::ProjectConfig& cfg) {
  std::vector<std::string> msgs;
  for (const auto& [name, place] : namespaceFindings(cfg, isPlainUndeclared))
    msgs.push_back("agent namespace \"" + name + "\" exists in " + place +
                   " but is not declared in agents: — add it to vorlane.yaml");
  return msgs;
}

std::vector<std::string> hiddenNamespaceWarnings(const config::ProjectConfig& cfg) {
  std::vector<std::string> msgs;
  for (const auto& [name, place] : namespaceFindings(cfg, isDotPrefixed))
    msgs.push_back("dot-prefixed directory " + text::Quote(name) + " found in " + place +
                   " is treated as an agent namespace (fully enumerated, not declared in "
                   "agents:) — declare it in vorlane.yaml if intentional, or remove it if it "
                   "is leftover tooling");
  return msgs;
}

Findings validateAgentNamespaceUndeclared() {
  return validateAgentNamespaceUndeclared(config::Load());
}

Findings hiddenNamespaceWarnings() { return hiddenNamespaceWarnings(config::Load()); }

}  // namespace vorlane::validator
