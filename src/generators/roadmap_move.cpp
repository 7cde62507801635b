/*
 * Moves a roadmap file from one lifecycle-state folder to another and keeps its text and
 * references in step. MoveRoadmap validates the state, selects the file through findRoadmap and
 * checks both paths against the project-root guard. For a move to done it first runs
 * doneReadiness, which combines the fence check, pendingMLsForDone and the Wave 0 rule. After the
 * rename, rewriteRoadmapStatus updates the status recorded in the file, a transition-log line is
 * appended, and finally REQs pointing at the roadmap are updated.
 */
#include "generators/roadmap_move.h"

#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "generators/links.h"
#include "generators/project_root.h"
#include "generators/roadmap_lookup.h"
#include "generators/roadmap_new.h"
#include "generators/transition_log.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/dates.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"

namespace vorlane::generators {

namespace {

constexpr std::string_view kValidStates = "backlog, analyzing, wip, blocked, done, abandoned";

// Only double quotes count: "wip" in double quotes is quoted, while 'wip' and a lone double quote
// are not.
bool quotedValue(std::string_view v) {
  return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

}  // namespace

std::vector<pendingMLEntry> pendingMLsForDone(std::string_view text) {
  roadmapdoc::Lines lines = roadmapdoc::SplitRoadmapLines(text);
  // The fence mask keeps headings and status lines inside code fences from being read as waves or
  // MLs.
  roadmapdoc::LineMask mask = roadmapdoc::FenceMask(lines);
  roadmapdoc::ParsedWaves parsed = roadmapdoc::ParseWaves(lines, mask);
  std::vector<pendingMLEntry> pending;
  for (const roadmapdoc::MalformedWave& m : parsed.malformed)
    pending.push_back({"malformed wave heading " + text::Quote(m.Token), m.Line});
  for (const roadmapdoc::WaveBlock& wave : parsed.waves) {
    for (const roadmapdoc::MLBlock& ml : roadmapdoc::ParseMLs(lines, mask, wave.Start, wave.End)) {
      roadmapdoc::MLStatus status = roadmapdoc::MLStatusMarker(lines, mask, ml);
      // ml.Start is 0-based, hence the +1. An ML with no status line blocks just like a pending
      // one.
      if (!status.found)
        pending.push_back({ml.ID + " (no **Status:** line)", ml.Start + 1});
      else if (roadmapdoc::StatusCategory(status.text) == roadmapdoc::StatusCategoryPending)
        pending.push_back({ml.ID, ml.Start + 1});
    }
  }
  return pending;
}

Status doneReadiness(std::string_view text, const std::string& path, std::ostream& out) {
  const std::string name = path::Base(path);
  const std::string head = "cannot move " + text::Quote(name) + " to done: ";
  roadmapdoc::FenceCheck fence = roadmapdoc::FenceMaskCheck(roadmapdoc::SplitRoadmapLines(text));
  // An unterminated fence returns at once as the only blocker; the pending MLs and Wave 0 are not
  // examined.
  if (!fence.status.ok())
    return MakeError(head + "1 blocker(s):\n  " + fence.status.error().message);

  std::vector<pendingMLEntry> pending = pendingMLsForDone(text);
  bool wave0Missing = false;
  if (!roadmapdoc::HasWave0(text)) {
    std::optional<project::Date> created = project::RoadmapCreationDate(text, path);
    const project::Date cutoff = project::RoadmapWave0CutoffDate();
    // A roadmap with no creation date, or one dated on or after the cut-off, needs Wave 0. Only a
    // roadmap dated strictly earlier is let through, with a note on out.
    if (created && *created < cutoff)
      out << "Wave 0 not required: roadmap dated " << created->String() << ", before "
          << cutoff.String() << " (ADR-2026-09-18 decision 8)\n";
    else
      wave0Missing = true;
  }
  // Example: two pending MLs and no Wave 0 give "3 blocker(s):", with the Wave 0 line first and
  // then the MLs in document order.
  const size_t blockers = pending.size() + (wave0Missing ? 1 : 0);
  if (blockers == 0) return Status::Ok();
  std::string msg = head + std::to_string(blockers) + " blocker(s):";
  if (wave0Missing) msg += "\n  missing ## Wave 0 heading (AC7-bis, ADR-2026-09-18 decision 8)";
  for (const pendingMLEntry& p : pending)
    msg += "\n  " + p.label + " (line " + std::to_string(p.line) + ")";
  return MakeError(std::move(msg));
}

StatusRewrite rewriteRoadmapStatus(std::string_view content, std::string_view status) {
  // Because the work is done on LF-only text, a changed file comes back with LF endings; an
  // unchanged one is returned byte for byte from content.
  const std::string text = text::ReplaceAll(content, "\r\n", "\n");
  if (!text.starts_with("---\n")) return {std::string(content), false};
  // The search starts at 4 so the opening "---" is not taken as the closing one; close points at
  // the newline before the closing delimiter.
  const size_t close = text.find("\n---", 4);
  if (close == std::string::npos) return {std::string(content), false};

  bool changed = false;
  std::vector<std::string> fm = text::Split(std::string_view(text).substr(4, close - 4), "\n");
  for (std::string& line : fm) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The key must be exactly "status" after trimming, so "Status:" is not rewritten; the original
    // key text and spacing are kept.
    if (text::TrimSpace(std::string_view(line).substr(0, colon)) != "status") continue;
    const std::string old = text::TrimSpace(std::string_view(line).substr(colon + 1));
    std::string updated = line.substr(0, colon) + ": ";
    updated += quotedValue(old) ? "\"" + std::string(status) + "\"" : std::string(status);
    if (updated != line) {
      line = std::move(updated);
      changed = true;
    }
    break;
  }

  static constexpr std::string_view kMarker = "| Status: ";
  // rest starts just after the closing "---", so its first element is the remainder of that line,
  // usually empty; joining it back behind "\n---" restores the text. Example: "\n# T\n| Status:
  // wip |" splits into "", "# T" and "| Status: wip |".
  std::vector<std::string> rest = text::Split(std::string_view(text).substr(close + 4), "\n");
  for (std::string& line : rest) {
    if (text::TrimSpace(line).starts_with("## ")) break;
    size_t at = line.find(kMarker);
    if (at == std::string::npos) continue;
    const size_t valueAt = at + kMarker.size();
    // Everything from the next " |" on is kept: "| Status: wip | Owner: x |" becomes "| Status:
    // done | Owner: x |". Without a " |" the line ends at the new value.
    size_t tail = line.find(" |", valueAt);
    std::string updated = line.substr(0, valueAt) + std::string(status);
    if (tail != std::string::npos) updated += line.substr(tail);
    if (updated != line) {
      line = std::move(updated);
      changed = true;
    }
    break;
  }
  if (!changed) return {std::string(content), false};
  return {"---\n" + text::Join(fm, "\n") + "\n---" + text::Join(rest, "\n"), true};
}

Status MoveRoadmap(std::string_view name, std::string_view state, std::ostream& out,
                   std::ostream& err) {
  VORLANE_TRY(cfg, config::Load());
  if (!project::isLifecycleState(state))
    return MakeError("invalid state " + text::Quote(state) +
                     " — valid states: " + std::string(kValidStates));
  Result<std::string> found = findRoadmap(name);
  if (!found.ok()) return std::move(found).take_error();
  const std::string from = *found;
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("MoveRoadmap", std::move(root).take_error());
  const std::string fromChecked = checkedPath(*root, from);
  Status guarded = pathguard::RejectAndReport(*root, fromChecked);
  if (!guarded.ok()) return guarded;

  const std::string fileName = path::Base(from);
  // The name of the file's current folder, recorded in the transition log as the state it left.
  const std::string fromState = path::Base(path::Dir(from));
  std::string folder;
  std::string item = fileName;
  if (project::isByAgent(cfg)) {
    const std::string agent = agentFromPath(cfg.RoadmapDir, from);
    if (agent.empty())
      return MakeError("cannot determine agent namespace for " + text::Quote(from) +
                       " — path is outside roadmap directory or resolves via symlink to an "
                       "external location");
    // agentStateDir writes the namespace's folder for the target state into folder.
    agentStateDir(agent, state, cfg, &folder);
    item = agent + "/" + fileName;
  } else {
    folder = cfg.RoadmapDir + "/" + std::string(state);
  }
  const std::string target = path::Join(folder, fileName);
  const std::string targetChecked = checkedPath(*root, target);
  guarded = pathguard::RejectAndReport(*root, targetChecked);
  if (!guarded.ok()) return guarded;

  // Readiness is read from the source file before any folder is created or the file is renamed, so
  // a refused done move changes nothing on disk.
  if (state == "done") {
    Result<std::string> text = fs::ReadRegularFile(fromChecked);
    if (!text.ok())
      return Wrap("cannot verify readiness for done transition", std::move(text).take_error());
    Status ready = doneReadiness(*text, from, out);
    if (!ready.ok()) return ready;
  }

  Status made = fs::MkdirAll(checkedPath(*root, folder), 0755);
  if (!made.ok()) return Wrap("creating target dir", std::move(made).take_error());
  // From here on the file is in its new folder; a later read or write failure returns an error
  // with the move already made and the old status still in the file.
  Status moved = fs::Rename(fromChecked, targetChecked);
  if (!moved.ok()) return Wrap("moving roadmap", std::move(moved).take_error());

  Result<std::string> content = fs::ReadRegularFile(targetChecked);
  if (!content.ok()) return Wrap("syncing status in " + target, std::move(content).take_error());
  StatusRewrite rw = rewriteRoadmapStatus(*content, state);
  if (rw.changed) {
    Status written = pathguard::WriteInPlace(*root, targetChecked, rw.content, 0644,
                                             pathguard::WriteMode::kTruncate);
    if (!written.ok()) return Wrap("syncing status in " + target, std::move(written).take_error());
  }

  // The move stands whatever happens to its log line, but a lost line
  // drops the transition from metrics and staleness checks: say so. (Guard
  // refusals have already been reported by the guard.)
  Status logged = appendTransitionLogEntry(cfg, item, fromState, state);
  if (!logged.ok() && logged.error().kind != ErrorKind::kRefused)
    err << "vorlane roadmap move: transition log not written: " << logged.error().message << "\n";

  out << "✓ moved " << fileName << " → " << folder << "\n";
  // The command's result is the status of the REQ update, which receives the target path with
  // forward slashes.
  return syncREQReferences(fileName, forwardSlashes(target), out, err);
}

}  // namespace vorlane::generators
