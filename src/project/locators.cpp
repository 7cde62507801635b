/*
 * Turns a project configuration into the folders and namespaces that commands read and write:
 * roadmap state folders, Markdown listings, the namespace and REQ folder for a new document, and
 * the hint lines shown to users. The layout functions first ask isByAgent and declaredAgents, so
 * the exact mode text and the non-empty agents list decide the layout. By_agent state folders come
 * from ResolveAgentNamespaces, so they follow both the declared agents and the sub-folders already
 * present under roadmap_dir.
 */
#include "project/locators.h"

#include <algorithm>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "project/namespaces.h"
#include "project/readcache.h"

namespace vorlane::project {

bool isByAgent(const config::ProjectConfig& cfg) { return cfg.RoadmapNamespacing == "by_agent"; }

std::vector<std::string> declaredAgents(const config::ProjectConfig& cfg) {
  std::vector<std::string> agents;
  for (const std::string& a : cfg.Agents)
    if (!a.empty()) agents.push_back(a);
  return agents;
}

std::vector<std::string> resolveStateDirs(std::string_view state,
                                          const config::ProjectConfig& cfg) {
  // Flat gives one path whether or not it exists; by_agent gives one per namespace, e.g. agents
  // alice, bob plus a folder carol on disk give alice/state, bob/state and carol/state under
  // roadmap_dir.
  if (!isByAgent(cfg)) return {cfg.RoadmapDir + "/" + std::string(state)};
  std::vector<std::string> dirs;
  for (const std::string& ns : ResolveAgentNamespaces(cfg.RoadmapDir, cfg))
    dirs.push_back(cfg.RoadmapDir + "/" + ns + "/" + std::string(state));
  return dirs;
}

std::vector<std::string> ResolveWIPDirs(const config::ProjectConfig& cfg) {
  return resolveStateDirs("wip", cfg);
}

std::vector<std::string> ResolveBlockedDirs(const config::ProjectConfig& cfg) {
  return resolveStateDirs("blocked", cfg);
}

std::vector<std::string> ResolveDoneDirs(const config::ProjectConfig& cfg) {
  return resolveStateDirs("done", cfg);
}

bool isMarkdownName(std::string_view name) { return path::Ext(name) == ".md"; }

std::vector<std::string> ListMDFiles(const std::string& dir) {
  std::vector<std::string> files;
  auto entries = readDirTypes(dir);
  // A failed listing gives an empty list, not an error.
  if (!entries.ok()) return files;
  for (const fs::FileInfo& e : *entries)
    if (!e.is_dir() && isMarkdownName(e.name)) files.push_back(path::Join(dir, e.name));
  // Sorted on the joined paths, so the order does not rest on the order of the listing.
  std::sort(files.begin(), files.end());
  return files;
}

bool IsMultiAgentByAgent(const config::ProjectConfig& cfg) {
  return isByAgent(cfg) && declaredAgents(cfg).size() > 1;
}

Result<std::string> ResolveWriteAgent(std::string_view agent, const config::ProjectConfig& cfg) {
  if (!isByAgent(cfg)) return std::string();
  if (!agent.empty()) return std::string(agent);
  std::vector<std::string> agents = declaredAgents(cfg);
  if (agents.empty()) return std::string("default");
  // The size of the list matters here: duplicates count, so alice listed twice falls through to
  // the error.
  if (agents.size() == 1) return agents[0];
  return MakeError("by_agent project has multiple agent namespaces (" + text::Join(agents, ", ") +
                   "): use --agent to specify one");
}

std::string REQWriteDir(std::string_view agent, const config::ProjectConfig& cfg) {
  if (cfg.REQDir.empty()) return "";
  if (!isByAgent(cfg)) return cfg.REQDir;
  std::string ns(agent);
  if (ns.empty()) {
    std::vector<std::string> agents = declaredAgents(cfg);
    // Unlike ResolveWriteAgent, several declared agents are no error here: the first one is taken,
    // e.g. alice for alice, bob.
    ns = agents.empty() ? "default" : agents[0];
  }
  return path::Join(cfg.REQDir, ns);
}

std::string ReqNewLine(const config::ProjectConfig& cfg) {
  if (!IsMultiAgentByAgent(cfg)) return "vorlane req new \"title\"";
  return "vorlane req new --agent <agent> \"title\"  # agents: " +
         text::Join(declaredAgents(cfg), ", ");
}

std::string RoadmapNewLine(const config::ProjectConfig& cfg) {
  if (!IsMultiAgentByAgent(cfg)) return "vorlane roadmap new \"title\"";
  return "vorlane roadmap new --agent <agent> \"title\"";
}

}  // namespace vorlane::project
