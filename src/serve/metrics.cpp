/*
 * Computes the dashboard metrics from the transition log. The log is parsed once with UTC times,
 * and those transitions feed the lead and cycle time means, the abandonment rate and the weekly
 * burndown; the state distribution counts roadmap files on disk instead. metricsHandler gathers
 * the results into one ordered JSON object, so keys come out in insertion order. A log that cannot
 * be opened gives an empty list, and every calculation then yields 0 or no points.
 */
#include "serve/metrics.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "base/path.h"
#include "metrics/logfile.h"
#include "project/layout.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "serve/chain.h"

namespace vorlane::serve {

namespace {

using metrics::Seconds;
using metrics::Transition;

// Weeks are stepped as 7 * kDay on the UTC timeline, which has no daylight-saving shifts.
constexpr std::chrono::seconds kDay{86400};

// Half up to two decimals for the non-negative figures here.
double twoDecimals(double v) { return std::trunc(v * 100 + 0.5) / 100; }

// Any other target state, done and abandoned included, counts as closed in the burndown.
bool isOpenState(const std::string& s) { return s == "wip" || s == "backlog" || s == "blocked"; }

// The mean of end − start in days over the items with both; `isStart` picks
// the moves that start an item.
template <typename IsStart>
double meanDays(const std::vector<Transition>& transitions, IsStart isStart) {
  struct Span {
    std::optional<Seconds> start, end;
  };
  std::map<std::string, Span> items;
  for (const Transition& t : transitions) {
    Span& s = items[t.Basename];
    // Earliest start and latest done are kept, so line order does not matter. For example, A to
    // backlog on the 1st, to wip on the 2nd and to done on the 3rd gives a lead of 2 days and a
    // cycle of 1 day.
    if (isStart(t.To) && (!s.start || t.Timestamp < *s.start)) s.start = t.Timestamp;
    if (t.To == "done" && (!s.end || t.Timestamp > *s.end)) s.end = t.Timestamp;
  }
  double sum = 0;
  int count = 0;
  for (const auto& [name, s] : items) {
    // An item done before it started has no meaningful duration.
    if (!s.start || !s.end || *s.end < *s.start) continue;
    // The duration is in seconds, turned into hours and then days; 8 hours gives 1/3 day.
    const double hours = static_cast<double>((*s.end - *s.start).count()) / 3600.0;
    sum += hours / 24;
    ++count;
  }
  // The mean is rounded half up: (1 + 1/3) / 2 = 0.6667 becomes 66.67 + 0.5, truncated to 67, so
  // 0.67.
  return count == 0 ? 0 : twoDecimals(sum / count);
}

std::string formatDate(Seconds t) {
  const std::string s = metrics::formatTimestamp(t, metrics::Zone::kUTC);
  // Keeps the first ten characters, the YYYY-MM-DD date that BurndownPoint::Date holds.
  return s.substr(0, 10);
}

}  // namespace

std::vector<Transition> ParseLogUTC(const std::string& path) {
  std::vector<Transition> out;
  Result<metrics::LogFile> file = metrics::LogFile::Open(path);
  // A missing log is no error here, and lines that do not parse as transitions are skipped.
  if (!file.ok()) return out;
  std::string line;
  while (file->NextLine(&line)) {
    if (auto t = metrics::parseTransitionLine(line, metrics::Zone::kUTC)) out.push_back(std::move(*t));
  }
  return out;
}

double calcLeadTime(const std::vector<Transition>& transitions) {
  // Lead time starts at the first move to backlog or wip, cycle time only at the first move to
  // wip.
  return meanDays(transitions, [](const std::string& s) { return s == "backlog" || s == "wip"; });
}

double calcCycleTime(const std::vector<Transition>& transitions) {
  return meanDays(transitions, [](const std::string& s) { return s == "wip"; });
}

double calcAbandonmentRate(const std::vector<Transition>& transitions) {
  std::set<std::string> all, abandoned;
  for (const Transition& t : transitions) {
    all.insert(t.Basename);
    // Sets count each item once, however many lines it has. For example, A, B and an abandoned C
    // give 1/3, which is 0.33.
    if (t.To == "abandoned") abandoned.insert(t.Basename);
  }
  if (all.empty()) return 0;
  return twoDecimals(static_cast<double>(abandoned.size()) / static_cast<double>(all.size()));
}

Seconds startOfWeek(Seconds t) {
  // floor rounds toward the past, so times before 1970 land on the right day too.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::weekday wd{day};
  // c_encoding: Sunday 0, Monday 1 … Saturday 6.
  const unsigned back = (wd.c_encoding() + 6) % 7;
  return Seconds(day - std::chrono::days(back));
}

std::vector<BurndownPoint> calcBurndown(const std::vector<Transition>& transitions) {
  std::vector<BurndownPoint> points;
  if (transitions.empty()) return points;
  Seconds earliest = transitions.front().Timestamp, latest = earliest;
  for (const Transition& t : transitions) {
    earliest = std::min(earliest, t.Timestamp);
    latest = std::max(latest, t.Timestamp);
  }
  // Lines are taken in time order as the weeks advance; each item counts by
  // its line latest in log order among those taken so far. Linear in the
  // lines plus the weeks, however long the log spans.
  std::vector<size_t> order(transitions.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps log order among equal times, so the log index still breaks ties.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return transitions[a].Timestamp < transitions[b].Timestamp;
  });
  std::map<std::string_view, size_t> deciding;  // item → index of its deciding line
  int open = 0, closed = 0;
  auto count = [&](size_t i, int delta) {
    (isOpenState(transitions[i].To) ? open : closed) += delta;
  };
  size_t next = 0;
  // One week past the start of the latest line's week, so the loop includes that week.
  const Seconds end = startOfWeek(latest) + 7 * kDay;
  for (Seconds week = startOfWeek(earliest); week < end; week += 7 * kDay) {
    // The bound is inclusive: a line at exactly the next Monday 00:00 counts in this point and is
    // already taken for the next.
    const Seconds weekEnd = week + 7 * kDay;  // a line at the next Monday 00:00 still counts
    for (; next < order.size() && transitions[order[next]].Timestamp <= weekEnd; ++next) {
      const size_t i = order[next];
      auto [it, added] = deciding.try_emplace(transitions[i].Basename, i);
      if (!added) {
        // An item's line replaces its deciding line only if it comes later in the log, moving the
        // count from the old state's side to the new one. In the test, A's wip line is earlier in
        // time but logged after done, so A stays open.
        if (i < it->second) continue;
        count(it->second, -1);
        it->second = i;
      }
      count(i, +1);
    }
    // A point is pushed for every week, even one with no lines, carrying the counts forward.
    points.push_back({formatDate(week), open, closed});
  }
  return points;
}

std::map<std::string, int> countStateDistribution(const config::ProjectConfig& cfg) {
  auto countMDFiles = [](const std::string& folder) {
    return static_cast<int>(project::ListMDFiles(folder).size());
  };
  std::map<std::string, int> counts;
  // Each state listed in dashboardFolderStates starts at 0, so every one appears in the reply even
  // when its folder is empty or missing.
  for (std::string_view s : dashboardFolderStates) counts[std::string(s)] = 0;
  const std::string& dir = cfg.RoadmapDir;
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(dir, cfg))
      for (auto& [state, n] : counts) n += countMDFiles(path::Join({dir, ns, state}));
  } else {
    for (auto& [state, n] : counts) n = countMDFiles(path::Join(dir, state));
  }
  return counts;
}

Response metricsHandler(const Request&, const config::ProjectConfig& cfg) {
  const std::vector<Transition> transitions =
      ParseLogUTC(path::Join(cfg.RoadmapDir, project::kTransitionLogFile));
  nlohmann::ordered_json reply;
  reply["lead_time_avg_days"] = calcLeadTime(transitions);
  reply["cycle_time_avg_days"] = calcCycleTime(transitions);
  reply["abandonment_rate"] = calcAbandonmentRate(transitions);
  nlohmann::ordered_json distribution = nlohmann::ordered_json::object();
  // std::map gives states in sorted order, and ordered_json keeps that order.
  for (const auto& [state, n] : countStateDistribution(cfg)) distribution[state] = n;
  reply["state_distribution"] = std::move(distribution);
  // Set to an empty array first, so an empty log still sends "burndown": [].
  reply["burndown"] = nlohmann::ordered_json::array();
  for (const BurndownPoint& p : calcBurndown(transitions))
    reply["burndown"].push_back({{"date", p.Date}, {"open", p.Open}, {"closed", p.Closed}});
  return JSONReply(reply);
}

}  // namespace vorlane::serve
