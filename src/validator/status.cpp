/*
 * Gathers what `vorlane status` reports into a `ProjectStatus`, never failing: anything that
 * cannot be read is left out or counted as nothing. `CollectInventory` counts ADRs, REQs by their
 * declared status, and roadmap entries per lifecycle state. `CollectStatus` adds that inventory to
 * either the per-namespace work in progress (by_agent projects) or the flat folders, squad counts,
 * stale WIP findings and blocked REQs. Blocked REQs come through the replaceable
 * `statusBlockedREQs` hook, and each blocking ADR is looked up by name to report its status.
 */
#include "validator/status.h"

#include "base/text.h"
#include "project/adrs.h"
#include "project/docreaders.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "validator/checks.h"
#include "validator/rules_trace.h"

namespace vorlane::validator {

// The default reader is the traceability rules' `blockedREQs`. Because it is a global, a test can
// swap it or clear it; cleared, it yields no blocked REQs.
std::function<Result<BlockedREQMap>(const config::ProjectConfig&)> statusBlockedREQs =
    [](const config::ProjectConfig& cfg) { return blockedREQs(cfg); };

namespace {

/// The non-folder entries of `dir`; a folder that cannot be listed is empty.
std::vector<std::string> entriesOf(const std::string& dir) {
  auto names = project::listDir(dir);
  return names.ok() ? std::move(*names) : std::vector<std::string>{};
}

/// The status an ADR declares, found by file name under the ADR folders.
std::string adrStatusByName(const std::string& name, project::ADRFinder& adrs) {
  // An empty path from the finder means the ADR was not found, and the status is then reported as
  // "". An unreadable file also gives "".
  std::string file = adrs.Find(name);
  if (file.empty()) return "";
  auto content = project::readRegularFile(file);
  return content.ok() ? project::resolveAdrStatus(*content) : "";
}

std::vector<BlockedREQ> collectBlockedREQs(const config::ProjectConfig& cfg) {
  std::vector<BlockedREQ> out;
  // An unset hook or a failing read yields an empty list rather than an error, which keeps
  // CollectStatus from failing.
  if (!statusBlockedREQs) return out;
  auto blocked = statusBlockedREQs(cfg);
  if (!blocked.ok()) return out;
  // One finder serves every lookup, for all blocked REQs.
  project::ADRFinder finder(cfg.ADRDirs);
  for (const auto& [req, adrs] : *blocked) {
    BlockedREQ entry{req, {}};
    // Each ADR keeps its name together with the status as written; unknown ADRs carry "".
    for (const std::string& adr : adrs) entry.adrs.emplace_back(adr, adrStatusByName(adr, finder));
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

Inventory CollectInventory(const config::ProjectConfig& cfg) {
  Inventory inv;
  inv.adrs = project::ResolveADRFiles(cfg).size();
  // A failed resolve counts as no REQs.
  std::vector<std::string> reqs = project::ResolveREQFiles(cfg).value_or({});
  inv.reqs = reqs.size();
  for (const std::string& file : reqs) {
    auto content = project::readRegularFile(file);
    // An unreadable REQ still counts in `reqs`, but in none of the status buckets. So open + done
    // + closed + other can be less than reqs.
    if (!content.ok()) continue;  // counted in the total only
    // Lowercased, so "Open" and "DONE" count as open and done. Any other value, empty included,
    // counts as other.
    std::string status = text::ToLower(project::reqStatusValue(*content));
    if (status == "open")
      ++inv.open;
    else if (status == "done")
      ++inv.done;
    else if (status == "closed")
      ++inv.closed;
    else
      ++inv.other;
  }
  for (std::string_view state : project::lifecycleStateSet) {
    // Using operator[] gives every lifecycle state a key, even when its count is zero. A state
    // spread over several folders adds up all of them.
    size_t& count = inv.roadmapsByState[std::string(state)];
    for (const std::string& dir : project::resolveStateDirs(state, cfg))
      count += entriesOf(dir).size();
    inv.roadmaps += count;
  }
  return inv;
}

ProjectStatus CollectStatus(const config::ProjectConfig& cfg) {
  ProjectStatus st;
  st.inventory = CollectInventory(cfg);
  st.byAgent = project::isByAgent(cfg);
  // In a by_agent project only the inventory and the namespaces with non-empty wip are filled. The
  // flat fields, stale WIP and blocked REQs stay empty because of the early return.
  if (st.byAgent) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg)) {
      std::vector<std::string> wip = entriesOf(cfg.RoadmapDir + "/" + ns + "/wip");
      if (!wip.empty()) st.wipByAgent.push_back(AgentWIP{ns, std::move(wip)});
    }
    return st;
  }
  st.wip = entriesOf(cfg.RoadmapDir + "/wip");
  st.blocked = entriesOf(cfg.RoadmapDir + "/blocked");
  st.recentDone = entriesOf(cfg.RoadmapDir + "/done");
  // Keeps the last five entries in listing order. With seven done entries, for example, the first
  // two are erased.
  if (st.recentDone.size() > 5) st.recentDone.erase(st.recentDone.begin(), st.recentDone.end() - 5);
  // Squads are counted only when wip_by_squad is set. Each wip entry's frontmatter is read and
  // grouped, and an empty squad goes under "(no squad)".
  if (cfg.WipBySquad)
    for (const std::string& n : st.wip) {
      std::string squad = project::parseSquadFromFrontmatter(cfg.RoadmapDir + "/wip/" + n);
      ++st.squads[squad.empty() ? "(no squad)" : squad];
    }
  st.staleWIP = validateStaleWIP(cfg);
  st.blockedREQs = collectBlockedREQs(cfg);
  return st;
}

}  // namespace vorlane::validator
