#include "discover/bootstrap_log.h"

#include <chrono>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "discover/write_error.h"
#include "metrics/logfile.h"
#include "pathguard/write.h"

namespace vorlane::discover {

namespace {

/// One line per Markdown file in `folder`, each item `prefix` + file name.
void doneLines(const std::string& folder, const std::string& prefix, std::string& out) {
  Result<std::vector<fs::FileInfo>> entries = fs::ReadDir(folder);
  if (!entries.ok()) return;
  for (const fs::FileInfo& e : *entries) {
    if (e.is_dir() || !e.name.ends_with(".md")) continue;
    const auto mtime = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(e.mtime_sec) + std::chrono::nanoseconds(e.mtime_nsec)));
    out += timefmt::LocalMinute(mtime) + "  " + text::PadRight(prefix + e.name, 50) +
           "  backlog → done\n";
  }
}

}  // namespace

std::string GenerateBootstrapLog(const std::string& dir, const ScanResult& result) {
  // An absolute or "~" roadmap directory names itself, not a folder below
  // the project.
  const std::string base = resolveDeclared(dir, result.RoadmapDir);
  std::string out;
  if (result.RoadmapNamespacing == "by_agent") {
    for (const std::string& agent : result.Agents)
      doneLines(path::Join({base, agent, "done"}), agent + "/", out);
  } else {
    doneLines(path::Join(base, "done"), "", out);
  }
  return out;
}

std::set<std::string> readLogEntries(const std::string& p) {
  std::set<std::string> entries;
  Result<metrics::LogFile> file = metrics::LogFile::Open(p);
  if (!file.ok()) return entries;
  std::string line;
  while (file->NextLine(&line))
    if (!line.empty()) entries.insert(text::TrimSpace(line));
  return entries;
}

Result<BootstrapOutcome> BootstrapLog(const std::string& root, const std::string& dir,
                                      const ScanResult& result) {
  if (result.RoadmapDir.empty())
    return MakeError("no roadmap dir detected — cannot bootstrap log");
  BootstrapOutcome outcome;
  outcome.path = path::Join(resolveDeclared(root, result.RoadmapDir), ".vorlane-log");
  const std::set<std::string> existing = readLogEntries(outcome.path);
  std::string addition;
  for (const std::string& line : text::Split(GenerateBootstrapLog(dir, result), "\n")) {
    if (line.empty() || existing.count(text::TrimSpace(line))) continue;
    addition += line + "\n";
    ++outcome.added;
  }
  // One append write: the lines land together or the command says they did
  // not, and the file exists afterwards even when there is nothing to add.
  Status s = pathguard::WriteInPlace(root, outcome.path, addition, 0644,
                                     pathguard::WriteMode::kAppend);
  if (Status e = wrapFileError(std::move(s), "opening log", "writing log"); !e.ok())
    return std::move(e).take_error();
  return outcome;
}

}  // namespace vorlane::discover
