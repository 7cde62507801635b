/*
 * Both agent-namespace rules share namespaceFindings. It asks a finder for the undeclared folders
 * of roadmap_dir and of req_dir, merges the two lists by name, and records where each name was
 * seen. The two rules differ only in the finder they pass and the message they build from each
 * pair.
 */
#include "validator/rules_namespaces.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "validator/checks.h"

namespace vorlane::validator {

namespace {

using OnDisk = std::vector<std::string> (*)(const std::string& dir,
                                            const std::set<std::string>& declared,
                                            const config::ProjectConfig& cfg);

/// The namespace folders of roadmap_dir and req_dir that `onDisk` finds,
/// each paired with where it was found ("roadmap_dir", "req_dir" or both),
/// sorted by name. Empty unless the project is by_agent.
std::vector<std::pair<std::string, std::string>> namespaceFindings(
    const config::ProjectConfig& cfg, OnDisk onDisk) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!project::isByAgent(cfg)) return out;
  // Declared names come from the agents: list of the configuration and are passed to the finder
  // for both folders.
  std::set<std::string> declared(cfg.Agents.begin(), cfg.Agents.end());
  std::vector<std::string> in_roadmaps = onDisk(cfg.RoadmapDir, declared, cfg);
  std::vector<std::string> in_reqs;
  // An empty req_dir is not searched, so every name is then found in roadmap_dir only.
  if (!cfg.REQDir.empty()) in_reqs = onDisk(cfg.REQDir, declared, cfg);
  std::set<std::string> names(in_roadmaps.begin(), in_roadmaps.end());
  names.insert(in_reqs.begin(), in_reqs.end());
  // The std::set orders the names and drops duplicates. A name seen in both folders gives one
  // pair, for example ("carol", "roadmap_dir, req_dir").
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

std::vector<std::string> validateAgentNamespaceUndeclared(const config::ProjectConfig& cfg) {
  std::vector<std::string> msgs;
  // One message per pair, in name order.
  for (const auto& [name, place] : namespaceFindings(cfg, project::undeclaredNamespacesOnDisk))
    msgs.push_back("agent namespace \"" + name + "\" exists in " + place +
                   " but is not declared in agents: — add it to vorlane.yaml");
  return msgs;
}

std::vector<std::string> hiddenNamespaceWarnings(const config::ProjectConfig& cfg) {
  std::vector<std::string> msgs;
  // A dot-prefixed folder is reported here, not by validateAgentNamespaceUndeclared, as the test's
  // ".git" shows.
  for (const auto& [name, place] : namespaceFindings(cfg, project::dotPrefixedUndeclaredOnDisk))
    msgs.push_back("dot-prefixed directory " + text::Quote(name) + " found in " + place +
                   " is treated as an agent namespace (fully enumerated, not declared in "
                   "agents:) — declare it in vorlane.yaml if intentional, or remove it if it "
                   "is leftover tooling");
  return msgs;
}

}  // namespace vorlane::validator
