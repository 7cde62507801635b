#include "generators/transition_log.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "base/path.h"
#include "base/process.h"
#include "base/text.h"
#include "config/config.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::generators {

namespace {

struct tm localTm(std::chrono::system_clock::time_point t) {
  const time_t secs = std::chrono::system_clock::to_time_t(t);
  struct tm tm {};
  localtime_r(&secs, &tm);
  return tm;
}

}  // namespace

std::string transitionLogTime(std::chrono::system_clock::time_point t) {
  struct tm tm = localTm(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  return buf;
}

std::string zoneOffset(std::chrono::system_clock::time_point t) {
  struct tm tm = localTm(t);
  long off = tm.tm_gmtoff;
  const char sign = off < 0 ? '-' : '+';
  off = std::labs(off);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02ld%02ld", sign, off / 3600, (off % 3600) / 60);
  return buf;
}

std::string committerEmail(std::string_view raw) {
  std::string email = text::TrimSpace(raw);
  if (email.find_first_of("\r\n()") != std::string::npos) return "";
  return email;
}

std::string gitUserEmail() {
  auto r = process::Run({"git", "config", "--get", "user.email"});
  if (!r.ok() || r->exit_code != 0) return "";
  return committerEmail(r->out);
}

std::string transitionLogSuffix(std::chrono::system_clock::time_point t) {
  std::string suffix = "  " + zoneOffset(t);
  const std::string email = gitUserEmail();
  if (!email.empty()) suffix += "  (" + email + ")";
  return suffix;
}

std::string formatTransitionLogLine(std::chrono::system_clock::time_point t, std::string_view item,
                                    std::string_view from, std::string_view to,
                                    std::string_view suffix) {
  std::string line = transitionLogTime(t);
  line += "  ";
  line += text::PadRight(item, 50);
  line += "  ";
  line += from;
  line += " → ";
  line += to;
  line += suffix;
  line += "\n";
  return line;
}

Status appendTransitionLogLine(const std::string& logPath, std::string_view item,
                               std::string_view from, std::string_view to) {
  Result<std::string> root = projectRoot();
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(logPath, root.error());
  // The clock is read once, so the time and the zone of a line agree.
  const auto now = generatorsNow();
  const std::string line = formatTransitionLogLine(now, item, from, to, transitionLogSuffix(now));
  const std::string target =
      path::IsAbs(logPath) ? path::Clean(logPath) : path::Join(*root, logPath);
  return pathguard::WriteInPlace(*root, target, line, 0644, pathguard::WriteMode::kAppend);
}

Status appendTransitionLogEntry(std::string_view item, std::string_view from, std::string_view to) {
  const config::ProjectConfig cfg = config::Load();
  return appendTransitionLogLine(cfg.RoadmapDir + "/.vorlane-log", item, from, to);
}

Status appendREQTransitionLogEntry(std::string_view item, std::string_view from,
                                   std::string_view to) {
  const config::ProjectConfig cfg = config::Load();
  return appendTransitionLogLine(path::Join(cfg.REQDir, ".vorlane-log"), item, from, to);
}

}  // namespace vorlane::generators
