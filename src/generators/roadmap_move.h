#pragma once
// Moving a roadmap between lifecycle-state folders: the status rewrite, the
// readiness check of a move to done, the transition-log line and the REQ
// references brought up to date.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::generators {

/// One thing that keeps a roadmap from moving to done.
struct pendingMLEntry {
  std::string label;  ///< an ML id, an ML id with " (no **Status:** line)", or a malformed heading
  int line = 0;       ///< 1-based line in the roadmap
  bool operator==(const pendingMLEntry&) const = default;
};

/// The blockers of `text` (code fences skipped): each malformed wave
/// heading ("malformed wave heading <%q token>"), then, wave by wave, each
/// ML without a status line and each ML whose status is pending. Complete
/// and abandoned MLs do not block.
std::vector<pendingMLEntry> pendingMLsForDone(std::string_view text);

/// Whether the roadmap `text` (file `path`) may move to done. Fails with
/// "cannot move <%q name> to done: N blocker(s):" and one indented line per
/// blocker: an unterminated code fence alone; else a missing "## Wave 0"
/// (unless the roadmap is dated before the Wave 0 cut-off, which is then
/// printed on `out`), then the pending MLs with their line numbers.
Status doneReadiness(std::string_view text, const std::string& path, std::ostream& out);

/// A status rewrite: the new text and whether it differs.
struct StatusRewrite {
  std::string content;
  bool changed = false;
};

/// `content` (CR LF read as LF) with `status` written into the first
/// frontmatter line keyed exactly "status" (double quotes kept when the
/// old value had them) and into the first "| Status: " line before the
/// first "## " heading after the frontmatter (later " | …" cells kept).
/// Without a frontmatter block nothing changes.
StatusRewrite rewriteRoadmapStatus(std::string_view content, std::string_view status);

/// Moves the roadmap that `name` selects into the folder of `state`:
/// rename, status rewrite, transition-log line, "✓ moved <file> → <folder>"
/// on `out`, then the REQs that point to it updated. A move to done is
/// refused while the roadmap has blockers. A log line that cannot be
/// written leaves the move done and is reported on `err`.
Status MoveRoadmap(std::string_view name, std::string_view state, std::ostream& out,
                   std::ostream& err);

}  // namespace vorlane::generators
