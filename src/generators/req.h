#pragma once
// Requirement documents (REQs): the text and writer of a new REQ, the REQ
// listing, and the status move of a REQ in place or between state folders.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "generators/roadmap_move.h"

namespace vorlane::generators {

/// What `req new` fills in and hands to `NewREQWithResult`.
struct REQContent {
  std::string Title;
  std::string Motivation;                  ///< empty: the placeholder comment
  std::string Criteria;                    ///< empty: two empty checkboxes
  std::string LinkedADR;                   ///< written after "ADR: "
  std::string LinkedRoadmap;               ///< written after "Roadmap: "
  std::vector<std::string> DependsOnADRs;  ///< file names of blocking Draft ADRs
  std::string Agent;                       ///< the --agent value, possibly empty
};

/// The whole text of a new REQ (status Open) created on `date`. The
/// frontmatter's `author`, `adr` and `roadmap` are empty; the title and the
/// sections are inserted verbatim.
std::string REQText(const REQContent& content, std::string_view date);

/// Where a new REQ went.
struct NewREQResult {
  std::string path;   ///< "<REQ write dir>/REQ-<date>-<slug>.md"
  std::string agent;  ///< the namespace used ("" in flat projects)
};

/// Writes a new REQ into the REQ write directory of the namespace
/// `ResolveWriteAgent` chooses and prints "created <path>" on `out`. A REQ
/// of that name (same slug, same day) is never replaced: "REQ <%q path> já
/// existe — não sobrescrita" (kExist). Guard refusals and namespace errors
/// are returned unchanged; "NewREQ: <cause>" without a working directory;
/// "writing REQ: <cause>" when the file cannot be written.
Result<NewREQResult> NewREQWithResult(const REQContent& content, std::ostream& out);

/// The status of the REQ file at `path`: the last non-empty frontmatter
/// `status` (any case, quotes removed), else the first "| Status: " cell
/// of another line; "unknown" when unreadable or absent.
std::string parseREQMeta(const std::string& path);

/// Prints every REQ file as its name padded to 60 code points, a blank and
/// its status; "No REQs found in <req_dir>" when there is none. Fails with
/// "list REQs: <cause>" when the REQ files cannot be resolved.
Status ListREQs(std::ostream& out);

/// The REQ file that `name` selects among the REQ files (exact file name
/// first, then a unique fragment, any case); "REQ <%q name> not found in
/// <req_dir>" (kNotFound) when none matches.
Result<std::string> findREQ(std::string_view name, const config::ProjectConfig& cfg);

/// rewriteRoadmapStatus applied to a REQ text: the same two places, the
/// same quoting rule.
StatusRewrite rewriteREQStatus(std::string_view text, std::string_view status);

/// Sets the status of the REQ that `name` selects. A REQ in a state folder
/// (`<req_dir>/<state>` or `<req_dir>/<agent>/<state>`) moves to the
/// sibling folder of `status`, which must be a lifecycle state, with a
/// transition-log line and the linked roadmap's reference updated; any
/// other REQ is rewritten in place with any single-line status text.
Status MoveREQ(std::string_view name, std::string_view status, std::ostream& out,
               std::ostream& err);

}  // namespace vorlane::generators
