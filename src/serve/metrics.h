#pragma once
// `/api/metrics`: lead and cycle time, abandonment, roadmaps per state
// folder and a weekly burndown, from the transition log read as UTC.
#include <map>
#include <string>
#include <vector>

#include "config/config.h"
#include "metrics/transition.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// One week of the burndown.
struct BurndownPoint {
  std::string Date;  ///< the week's Monday, YYYY-MM-DD
  int Open = 0;      ///< items whose state at the week's end is wip, backlog or blocked
  int Closed = 0;    ///< the other items seen by then
  bool operator==(const BurndownPoint&) const = default;
};

/// The transitions of the log at `path` with times read as UTC. A missing
/// or unopenable log gives none; a read error or an over-long line ends the
/// list with what was read so far.
std::vector<metrics::Transition> ParseLogUTC(const std::string& path);

/// The mean days from an item's earliest move to backlog or wip to its
/// latest move to done, to two decimals; 0 when no item has both. Items
/// whose done precedes their start are left out.
double calcLeadTime(const std::vector<metrics::Transition>& transitions);

/// As calcLeadTime, from the earliest move to wip.
double calcCycleTime(const std::vector<metrics::Transition>& transitions);

/// The share of distinct items that ever moved to abandoned, to two
/// decimals; 0 for an empty log.
double calcAbandonmentRate(const std::vector<metrics::Transition>& transitions);

/// Monday 00:00 UTC of the week of `t`.
metrics::Seconds startOfWeek(metrics::Seconds t);

/// One point per week from the week of the earliest transition to that of
/// the latest, counting each item by the state of its last line (in log
/// order) up to the week's end; none for an empty log.
std::vector<BurndownPoint> calcBurndown(const std::vector<metrics::Transition>& transitions);

/// The roadmap files per state folder (wip, backlog, blocked, done,
/// abandoned), summed over the namespaces in by_agent mode.
std::map<std::string, int> countStateDistribution(const config::ProjectConfig& cfg);

/// `/api/metrics`.
Response metricsHandler(const Request& req, const config::ProjectConfig& cfg);

}  // namespace vorlane::serve
