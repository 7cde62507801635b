#pragma once
// The governance status of a project as data: the inventory of documents,
// the work in progress, what is blocked and what was done lately. `vorlane
// status` prints it; the dashboard can show the same record.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/rules_trace.h"

namespace vorlane::validator {

/// Where the status takes the REQs blocked by not-accepted ADRs from: the
/// traceability rules' reading (blockedREQs) unless replaced. While unset,
/// there are none.
extern std::function<Result<BlockedREQMap>(const config::ProjectConfig&)> statusBlockedREQs;

/// Counts of the governance documents.
struct Inventory {
  size_t adrs = 0;
  size_t reqs = 0;  ///< every REQ file, readable or not
  int64_t open = 0, done = 0, closed = 0, other = 0;  ///< readable REQs by status
  std::map<std::string, size_t> roadmapsByState;  ///< entries of each lifecycle state
  size_t roadmaps = 0;
};

/// One namespace's roadmaps in progress (by_agent projects).
struct AgentWIP {
  std::string agent;
  std::vector<std::string> wip;
};

/// A REQ blocked by ADRs that are not accepted: each ADR with its status.
struct BlockedREQ {
  std::string req;  ///< the REQ file's path
  std::vector<std::pair<std::string, std::string>> adrs;  ///< ADR name, status as written
};

/// Everything `vorlane status` shows.
struct ProjectStatus {
  Inventory inventory;
  bool byAgent = false;
  /// by_agent: the namespaces with roadmaps in wip, in namespace order.
  std::vector<AgentWIP> wipByAgent;
  /// Flat: the entries of the wip, blocked and done folders, by name; the
  /// last five done.
  std::vector<std::string> wip, blocked, recentDone;
  /// Flat with wip_by_squad and work in progress: roadmaps per squad, by
  /// squad name ("(no squad)" for none).
  std::map<std::string, int64_t> squads;
  /// Flat: the stale-WIP findings.
  std::vector<std::string> staleWIP;
  /// Flat: the REQs blocked by ADRs that are not accepted, by path.
  std::vector<BlockedREQ> blockedREQs;
};

/// The inventory of `cfg`'s project.
Inventory CollectInventory(const config::ProjectConfig& cfg);

/// The status of `cfg`'s project. Never fails: what cannot be read is left
/// out, as the report shows it.
ProjectStatus CollectStatus(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
