/*
 * Checks roadmaps in wip: stale_wip age, presence of acceptance criteria, and the wip limit per
 * agent, per squad or overall. stale_wip reads the transition log at the roadmap root once, keeps
 * the latest move into wip of each log identity, and otherwise falls back to the file's
 * modification time. Log lines are parsed by one shared parser that can memoize mktime
 * conversions. Problems found in the log are repeated for each roadmap, as latestWIPTransitionTime
 * would report them.
 */
#include "validator/rules_wip.h"

#include <fmt/format.h>

#include <array>
#include <ctime>
#include <map>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "project/dates.h"
#include "project/docreaders.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "validator/checks.h"
#include "validator/inspect.h"
#include "validator/rules_files.h"
#include "validator/validator.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

// Prefix of the read and parse failures reported by the stale check.
constexpr std::string_view kStaleRule = "stale_wip";

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // An empty field fails, so "9:" and ":05" are rejected.
  return !s.empty();
}

/// "H:MM" or "HH:MM" with hour 0-23 and minute 00-59.
bool parseClock(std::string_view s, int* hour, int* minute) {
  size_t colon = s.find(':');
  // The colon must sit at index 1 or 2 with exactly two characters after it: "9:05" and "09:05"
  // pass, while "9:5", "009:05" and "09:050" fail.
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || s.size() != colon + 3)
    return false;
  std::string_view h = s.substr(0, colon), m = s.substr(colon + 1);
  if (!allDigits(h) || !allDigits(m)) return false;
  *hour = std::stoi(std::string(h));
  *minute = std::stoi(std::string(m));
  // The fields are one or two digits, so stoi cannot throw here. Only the range is left: "24:00"
  // and "12:60" fail.
  return *hour <= 23 && *minute <= 59;
}

/// Local times already converted, by year, month, day, hour and minute:
/// mktime looks the time zone up again at every call (a stat of the zone
/// file each time), and a log repeats the same minutes.
using LocalTimeMemo = std::map<std::array<int, 5>, std::time_t>;

/// The date at hour:minute in the local zone, as mktime reads it.
std::time_t localSeconds(const project::Date& date, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // -1 lets mktime decide whether daylight saving applies on that date, so log times follow the
  // local zone's rules.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

/// parseTransitionLogLine, converting local times through `memo` when given.
std::optional<TransitionLogLine> parseLogLine(std::string_view line, LocalTimeMemo* memo) {
  // Whitespace-split fields: date, clock, item, then at least one more field before an arrow and
  // its target.
  std::vector<std::string_view> fields = text::FieldsView(line);
  if (fields.size() < 5) return std::nullopt;
  std::optional<project::Date> date = project::parseDate(fields[0]);
  int hour = 0, minute = 0;
  if (!date || !parseClock(fields[1], &hour, &minute)) return std::nullopt;
  // The arrow search starts at index 3, so field 2 is always the item. For "<date> 09:05 R-1.md
  // backlog → wip", the item is R-1.md and the target is wip.
  size_t arrow = 3;
  while (arrow < fields.size() && fields[arrow] != "→" && fields[arrow] != "->") ++arrow;
  // A missing arrow, or an arrow as the last field, makes the line invalid.
  if (arrow + 1 >= fields.size()) return std::nullopt;

  std::time_t secs;
  if (memo == nullptr) {
    secs = localSeconds(*date, hour, minute);
  } else {
    // A placeholder 0 is inserted first, and mktime runs only for a minute not yet seen.
    auto [it, added] = memo->try_emplace({date->year, date->month, date->day, hour, minute}, 0);
    if (added) it->second = localSeconds(*date, hour, minute);
    secs = it->second;
  }
  return TransitionLogLine{std::chrono::system_clock::from_time_t(secs), std::string(fields[2]),
                           std::string(fields[arrow + 1])};
}

/// The transition log as read and parsed once: the messages its reading
/// gave (a read failure, or one per line that does not parse, in line
/// order; none for a missing log) and the latest move into `wip` of each
/// log identity.
struct TransitionLog {
  // Each message is reported for every roadmap in wip.
  Findings problems;
  // Log item → its latest time of moving into wip.
  std::map<std::string, TimePoint> latestWip;
};

TransitionLog readTransitionLog(const config::ProjectConfig& cfg) {
  TransitionLog log;
  // There is a single log file at the roadmap root, even for by_agent projects, which tell items
  // apart by namespace.
  const std::string path = cfg.RoadmapDir + "/" + std::string(project::kTransitionLogFile);
  auto content = project::readRegularFileShared(path);
  if (!content.ok()) {
    // A missing log is not a problem: every roadmap then falls back to its modification time.
    if (!content.error().Is(ErrorKind::kNotExist))
      log.problems.push_back(couldNotInspect(kStaleRule, path, content.error()));
    return log;
  }
  LocalTimeMemo localTimes;
  text::SplitIter lines{**content, "\n"};
  for (std::string_view line; lines.Next(&line);) {
    // Blank lines are skipped silently. Any other line that fails to parse is reported.
    if (text::TrimSpaceView(line).empty()) continue;
    std::optional<TransitionLogLine> parsed = parseLogLine(line, &localTimes);
    if (!parsed) {
      log.problems.push_back(fmt::format("stale_wip: invalid support line in {}: {}",
                                         text::Quote(path), text::Quote(line)));
      continue;
    }
    // Only targets exactly equal to "wip" count.
    if (parsed->to != "wip") continue;
    auto [it, added] = log.latestWip.emplace(parsed->item, parsed->time);
    // The latest time wins even when the log is not in time order.
    if (!added && parsed->time > it->second) it->second = parsed->time;
  }
  return log;
}

/// What one roadmap learns from the log: every problem of the log, as if
/// it had read the log itself, and its own latest move into `wip`.
WIPTransition latestIn(const TransitionLog& log, const std::string& identity) {
  WIPTransition out;
  // Each roadmap gets a copy of every log problem.
  out.messages = log.problems;
  auto it = log.latestWip.find(identity);
  if (it != log.latestWip.end()) out.time = it->second;
  return out;
}

TimePoint modTime(const fs::FileInfo& info) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::seconds(info.mtime_sec) + std::chrono::nanoseconds(info.mtime_nsec)));
}

}  // namespace

std::optional<TransitionLogLine> parseTransitionLogLine(std::string_view line) {
  return parseLogLine(line, nullptr);
}

std::string roadmapLogIdentity(const std::string& path, const config::ProjectConfig& cfg) {
  std::string name = path::Base(path);
  if (!project::isByAgent(cfg)) return name;
  // The namespace is the grandparent folder: "roadmap/agentA/wip/R-1.md" gives "agentA/R-1.md".
  std::string ns = path::Base(path::Dir(path::Dir(path)));
  // Paths too shallow to have a grandparent, such as "wip/R-1.md" where Dir gives ".", fall back
  // to the bare name.
  if (ns.empty() || ns == "." || ns == "/") return name;
  return ns + "/" + name;
}

WIPTransition latestWIPTransitionTime(const std::string& path, const config::ProjectConfig& cfg) {
  // Reads and parses the whole log on every call.
  return latestIn(readTransitionLog(cfg), roadmapLogIdentity(path, cfg));
}

Findings validateStaleWIP(const config::ProjectConfig& cfg) {
  // A setting below 1 falls back to 7 days.
  const int64_t threshold = cfg.StaleWIPDays < 1 ? 7 : cfg.StaleWIPDays;
  const TimePoint now = validatorNow();
  // Read and parsed once for all roadmaps.
  const TransitionLog log = readTransitionLog(cfg);
  Findings findings;
  for (const std::string& dir : project::resolveStateDirs("wip", cfg)) {
    for (const std::string& name : listDirForRule(kStaleRule, dir, findings)) {
      if (!std::string_view(name).ends_with(".md")) continue;
      const std::string file = path::Join(dir, name);
      auto info = project::statPath(file);
      if (!info.ok()) {
        findings.push_back(couldNotInspect(kStaleRule, file, info.error()));
        continue;
      }
      // Log problems are appended once per wip roadmap, so one bad line appears N times for N
      // roadmaps.
      WIPTransition moved = latestIn(log, roadmapLogIdentity(file, cfg));
      findings.insert(findings.end(), moved.messages.begin(), moved.messages.end());
      // A logged move into wip is preferred over the modification time, which any edit resets.
      const TimePoint ref = moved.time ? *moved.time : modTime(*info);
      // Whole days, truncated: 6 days 23 hours gives 6, below a threshold of 7. A reference time
      // in the future gives 0 or less.
      const int64_t days = std::chrono::duration_cast<std::chrono::nanoseconds>(now - ref).count() /
                           (int64_t{86400} * 1000000000);
      if (days >= threshold)
        findings.push_back(
            fmt::format("roadmap/wip/{} has been in WIP for {} days (last modified {})", name, days,
                        timefmt::LocalDate(ref)));
    }
  }
  return findings;
}

Result<Findings> validateWIPHasAcceptanceCriteria(const config::ProjectConfig& cfg) {
  Findings findings;
  forEachStateEntry(
      "wip_acceptance", "wip", cfg, findings,
      [&](const std::string& name, const std::string& text) {
        if (!contentHasMarker(text, cfg.AcceptanceMarkers))
          findings.push_back(fmt::format(
              "roadmap {} is in wip but has no acceptance criteria block", text::Quote(name)));
      });
  return findings;
}

Result<FindingLists> validateWIPLimit(const config::ProjectConfig& cfg) {
  const int64_t limit = cfg.WipLimit;
  FindingLists out;  // only warnings: this rule never produces a violation
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg)) {
      // Each namespace is compared separately with a strict ">": a limit of 3 with 3 files gives
      // no warning.
      size_t count = project::ListMDFiles(path::Join({cfg.RoadmapDir, ns, "wip"})).size();
      if (static_cast<int64_t>(count) > limit)
        out.warnings.push_back(
            fmt::format("{} roadmaps in wip/ for agent {} (limit: {}) — consider focusing", count,
                        text::Quote(ns), limit));
    }
    return out;
  }
  auto files = globMDFiles(path::Join(cfg.RoadmapDir, "wip"));
  // Here a failure to list the folder is returned as an error, unlike the by_agent branch.
  if (!files.ok()) return std::move(files).take_error();
  if (cfg.WipBySquad) {
    std::map<std::string, int64_t> squads;
    for (const std::string& file : *files) {
      std::string squad = project::parseSquadFromFrontmatter(file);
      // Files with no squad are counted together under "(no squad)".
      ++squads[squad.empty() ? "(no squad)" : squad];
    }
    for (const auto& [squad, count] : squads)
      if (count > limit)
        out.warnings.push_back(fmt::format("squad {} has {} roadmaps in wip/ (limit: {})",
                                           text::Quote(squad), count, limit));
    return out;
  }
  const int64_t count = static_cast<int64_t>(files->size());
  // The count must exceed the limit, so a count equal to the limit gives no warning.
  if (count > limit)
    out.warnings.push_back(
        fmt::format("{} roadmaps in wip/ (limit: {}) — consider focusing", count, limit));
  return out;
}

}  // namespace vorlane::validator
