#pragma once
// Delivery metrics over the transition log: mean cycle time, throughput in
// completed roadmaps per week, and the roadmaps in progress with their age.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/runenv.h"
#include "metrics/transition.h"

namespace vorlane::metrics {

/// A roadmap in progress.
struct WIPEntry {
  std::string Basename;
  int64_t Age = 0;  ///< nanoseconds since its last move to wip
  bool operator==(const WIPEntry&) const = default;
};

/// What Calculate finds.
struct Metrics {
  int64_t CycleTimeMean = 0;  ///< nanoseconds; 0 when no roadmap completed a cycle
  double Throughput = 0;      ///< moves to done per week; 0 when there is none
  std::vector<WIPEntry> WIP;  ///< ordered by basename
};

/// The clock of the work-in-progress ages and the --since cut-off (the
/// run's clock).
inline auto& metricsNow = runenv::now;

/// The metrics of `transitions`, grouped by exact basename in log order.
/// - Cycle time: from an item's first move to backlog or wip to its last
///   move to done, for the items whose last line moves them to done (an
///   item reopened after its last done has no completed cycle). May be
///   negative when the done line carries an earlier time; the mean is
///   truncated toward zero.
/// - Throughput: every move to done counts, over the span from the earliest
///   to the latest time of any line in weeks, at least one week.
/// - WIP: items with a move to wip and never a move to done or abandoned;
///   the age runs from the last move to wip to `metricsNow()`, read once
///   per such item.
/// Durations that do not fit 64-bit nanoseconds are held at the limit.
Metrics Calculate(const std::vector<Transition>& transitions);

}  // namespace vorlane::metrics
