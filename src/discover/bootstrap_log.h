#pragma once
// The retroactive transition log: one "backlog → done" line for every
// roadmap already in a done folder, dated by the file's modification time,
// merged into the roadmap directory's .vorlane-log without ever rewriting
// what the log holds.
#include <set>
#include <string>

#include "base/error.h"
#include "discover/scan.h"

namespace vorlane::discover {

/// The retroactive lines for the done folders under `dir` joined with
/// `result.RoadmapDir` (per agent for "by_agent"): "YYYY-MM-DD HH:MM",
/// two blanks, the item (file name, or agent/file name) padded to 50 code
/// points, two blanks, "backlog → done". Folders in agent order, files in
/// name order; only regular entries ending in ".md".
std::string GenerateBootstrapLog(const std::string& dir, const ScanResult& result);

/// The lines of the file at `path`, trimmed; empty when it cannot be opened.
/// Reading stops quietly at a read error or an over-long line.
std::set<std::string> readLogEntries(const std::string& path);

/// The log a bootstrap appended to, and how many lines it added.
struct BootstrapOutcome {
  std::string path;
  int added = 0;
};

/// Appends to `<root>/<result.RoadmapDir>/.vorlane-log` (created 0644, even
/// when nothing is added) every retroactive line for `dir` that the log does
/// not hold yet. Fails with "no roadmap dir detected — cannot bootstrap log"
/// without a roadmap directory, with the guard's refusal, "opening log: …"
/// or "writing log: …".
Result<BootstrapOutcome> BootstrapLog(const std::string& root, const std::string& dir,
                                      const ScanResult& result);

}  // namespace vorlane::discover
