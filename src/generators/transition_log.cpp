/*
 * Builds one line per state move and appends it to a transition log. A line holds the local
 * minute, the item padded to 50, "from → to", and a suffix with the zone offset and, when git
 * yields a usable one, the user's e-mail. appendTransitionLogLine reads the clock once, resolves
 * the log path against the project root, and hands the line to the path guard for a single append
 * write. The two entry points only choose which log file is used.
 */
#include "generators/transition_log.h"

#include "base/path.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "config/config.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "git/git.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/layout.h"

namespace vorlane::generators {

std::string committerEmail(std::string_view raw) {
  std::string email = text::TrimSpace(raw);
  // An e-mail holding a line break or a parenthesis is dropped entirely, since it could split the
  // line or confuse its "(email)" suffix.
  if (email.find_first_of("\r\n()") != std::string::npos) return "";
  return email;
}

std::string gitUserEmail() {
  auto email = git::Output("", {"config", "--get", "user.email"});
  return email.ok() ? committerEmail(*email) : "";
}

std::string transitionLogSuffix(std::chrono::system_clock::time_point t) {
  std::string suffix = "  " + timefmt::ZoneOffset(t);
  const std::string email = gitUserEmail();
  if (!email.empty()) suffix += "  (" + email + ")";
  return suffix;
}

std::string formatTransitionLogLine(std::chrono::system_clock::time_point t, std::string_view item,
                                    std::string_view from, std::string_view to,
                                    std::string_view suffix) {
  std::string line = timefmt::LocalMinute(t);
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
  // Without a project root the write is refused before any line is formed.
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(logPath, root.error());
  // The clock is read once, so the time and the zone of a line agree.
  const auto now = generatorsNow();
  const std::string line = formatTransitionLogLine(now, item, from, to, transitionLogSuffix(now));
  // A relative log path is joined to the project root; an absolute one is only cleaned.
  const std::string target =
      path::IsAbs(logPath) ? path::Clean(logPath) : path::Join(*root, logPath);
  return pathguard::WriteInPlace(*root, target, line, 0644, pathguard::WriteMode::kAppend);
}

Status appendTransitionLogEntry(const config::ProjectConfig& cfg, std::string_view item,
                                std::string_view from, std::string_view to) {
  return appendTransitionLogLine(cfg.RoadmapDir + "/" + std::string(project::kTransitionLogFile), item, from, to);
}

Status appendREQTransitionLogEntry(const config::ProjectConfig& cfg, std::string_view item,
                                   std::string_view from, std::string_view to) {
  return appendTransitionLogLine(path::Join(cfg.REQDir, project::kTransitionLogFile), item, from, to);
}

}  // namespace vorlane::generators
