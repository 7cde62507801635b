/*
 * Computes delivery metrics from a transition log. Transitions are first grouped by basename into
 * a sorted map, each history keeping log order, and each group is scanned for its cycle and
 * work-in-progress age. A second pass over the whole log counts moves to done and finds the time
 * span for throughput. Durations are worked in 128-bit nanoseconds and clamped to int64 by
 * saturate.
 */
#include "metrics/calculate.h"

#include <limits>
#include <map>
#include <optional>

namespace vorlane::metrics {

namespace {

// One step of an item's history.
struct stateEntry {
  Seconds ts;
  // Points at the Transition's To string, so the entries are valid only while the input vector
  // lives.
  const std::string* state;
};

int64_t saturate(__int128 ns) {
  // Values outside int64 clamp to its limits, so a huge span yields the int64 maximum rather than
  // wrapping.
  constexpr __int128 kMax = std::numeric_limits<int64_t>::max();
  constexpr __int128 kMin = std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ns > kMax ? kMax : ns < kMin ? kMin : ns);
}

// b − a in nanoseconds, held at the limits of int64.
int64_t sinceNs(Seconds a, Seconds b) {
  // Seconds are subtracted and scaled in 128 bits before clamping, so no step can overflow; a = 10
  // s and b = 70 s give 60,000,000,000.
  return saturate(
      (static_cast<__int128>(b.time_since_epoch().count()) - a.time_since_epoch().count()) *
      1000000000);
}

}  // namespace

Metrics Calculate(const std::vector<Transition>& transitions) {
  Metrics m;
  // Ordered by basename, so the work in progress is listed by name.
  std::map<std::string, std::vector<stateEntry>> items;
  for (const Transition& t : transitions) items[t.Basename].push_back({t.Timestamp, &t.To});

  __int128 cycleSum = 0;
  int64_t cycles = 0;
  for (const auto& [name, history] : items) {
    std::optional<Seconds> start, done, lastWip;
    bool closed = false;
    for (const stateEntry& e : history) {
      const std::string& s = *e.state;
      // Start is the first move to backlog or wip only; later ones do not move it.
      if (!start && (s == "backlog" || s == "wip")) start = e.ts;
      if (s == "done") done = e.ts;
      if (s == "wip") lastWip = e.ts;
      if (s == "done" || s == "abandoned") closed = true;
    }
    // The item counts only when its last entry is done, so an item reopened after done adds no
    // cycle.
    if (start && done && *history.back().state == "done") {
      cycleSum += sinceNs(*start, *done);
      ++cycles;
    }
    if (lastWip && !closed) {
      const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(metricsNow());
      // Now is already in nanoseconds, while lastWip is in seconds and is scaled by 10^9 before
      // the subtraction.
      const __int128 age = static_cast<__int128>(now.time_since_epoch().count()) -
                           static_cast<__int128>(lastWip->time_since_epoch().count()) * 1000000000;
      m.WIP.push_back({name, saturate(age)});
    }
  }
  // Integer division truncates toward zero, so a sum of -5 over 2 cycles gives -2.
  if (cycles > 0) m.CycleTimeMean = static_cast<int64_t>(cycleSum / cycles);

  int64_t doneCount = 0;
  std::optional<Seconds> earliest, latest;
  for (const Transition& t : transitions) {
    if (t.To == "done") ++doneCount;
    if (!earliest || t.Timestamp < *earliest) earliest = t.Timestamp;
    if (!latest || t.Timestamp > *latest) latest = t.Timestamp;
  }
  if (doneCount > 0) {
    // The span runs from the earliest to the latest timestamp of any line. With 3 done moves over
    // 336 hours there are 2 weeks and 1.5 per week; over 48 hours the one-week floor gives 3.
    const double hours = static_cast<double>((*latest - *earliest).count()) / 3600.0;
    double weeks = hours / 168.0;
    if (weeks < 1) weeks = 1;
    m.Throughput = static_cast<double>(doneCount) / weeks;
  }
  return m;
}

}  // namespace vorlane::metrics
