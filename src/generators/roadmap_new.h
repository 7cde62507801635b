#pragma once
// Creating roadmaps in the backlog folder: the blank template, the template
// derived from a REQ's acceptance criteria (one ML stub per criterion), the
// refusals for a roadmap of the same file name, and the agent namespace
// helpers shared with the roadmap move.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::generators {

/// A roadmap of the same file name outside the target namespace.
struct roadmapCrossMatch {
  std::string path;   ///< with "/" separators
  std::string agent;  ///< the namespace folder; empty for a flat state folder
  bool operator==(const roadmapCrossMatch&) const = default;
};

/// What a derived roadmap takes from its REQ.
struct REQForRoadmap {
  std::string title;                  ///< possibly empty
  std::vector<std::string> criteria;  ///< in document order
  std::string adr;                    ///< possibly empty
};

/// The title (last "# REQ: ", "# REQ — " or "# REQ - " line), the ADR (last
/// "**ADR:**" line, trimmed) and the acceptance criteria (checkbox items,
/// checked or not, under "## Acceptance Criteria" or "## Critérios de
/// aceite", boxes and backquotes removed) of a REQ text. Reading stops at a
/// line of 64 KiB or more.
REQForRoadmap parseREQForRoadmap(std::string_view reqText);

/// The title a REQ's file name gives: without one trailing ".md", then
/// without one leading "REQ-".
std::string titleFromREQName(std::string_view fileName);

/// The id of the ML stub for criterion `index` (from 0): "ML-1A" … "ML-1Z",
/// then "ML-1AA", "ML-1AB", … (letters only, as spreadsheet columns).
std::string mlStubID(size_t index);

/// The Status Legend and Wave 0 threat-model block of both templates,
/// ending with its blank line.
std::string_view threatModelBlock();

/// The blank template dated `date`, titled `title`, linked to `reqPath`
/// (backslashes turned into "/"), in namespace `agent`.
std::string BlankRoadmapText(std::string_view title, std::string_view date,
                             std::string_view reqPath, std::string_view agent);

/// The template derived from `req` (read from `reqPath`).
std::string DerivedRoadmapText(std::string_view title, std::string_view date,
                               std::string_view reqPath, std::string_view agent,
                               const REQForRoadmap& req);

/// Refuses an agent namespace that is not a single folder name: ".", or one
/// that holds "/", "\", ".." or a control character. The empty namespace
/// passes.
Status checkAgentNamespace(std::string_view agent);

/// The folder `<roadmap_dir>/<agent>/<state>`, an empty agent replaced by
/// the first declared agent, else "default"; false when `state` is not a
/// lifecycle state.
bool agentStateDir(std::string_view agent, std::string_view state, const config::ProjectConfig& cfg,
                   std::string* folder);

/// The first segment of `p` relative to `base`, both made absolute and
/// their links resolved where possible; empty when there is no relative
/// path, it is ".", or it starts with "..".
std::string agentFromPath(std::string_view base, std::string_view p);

/// The first existing `<folder>/<fileName>` over the state folders in
/// lifecycle order (by_agent: `<roadmap_dir>/<agent>/<state>`, flat:
/// `<roadmap_dir>/<state>`); empty when none.
std::string findRoadmapByBasename(std::string_view fileName, std::string_view agent,
                                  const config::ProjectConfig& cfg);

/// By_agent only: the files named `fileName` in the state folders of every
/// other namespace (lifecycle-state names skipped), then in the flat state
/// folders.
std::vector<roadmapCrossMatch> findRoadmapByBasenameOtherAgents(std::string_view fileName,
                                                                std::string_view agent,
                                                                const config::ProjectConfig& cfg);

/// Creates `ROADMAP-<date>-<slug>.md` in the backlog folder with `content`
/// (the blank template when empty) and links the REQ at `reqPath` to it.
/// A roadmap of that name elsewhere, in another namespace, or in the same
/// folder is never replaced without `force`: a notice on `err`, the REQ
/// link reconciled, success. With `force` the same folder is overwritten
/// and the other cases are errors.
Status NewRoadmapFromContent(std::string_view title, const std::string& reqPath,
                             std::string_view content, std::string_view agent, bool force,
                             std::ostream& out, std::ostream& err);

/// Reads the REQ at `reqPath` and creates the roadmap derived from it
/// (NewRoadmapFromContent).
Status NewRoadmapFromREQ(const std::string& reqPath, std::string_view agent, bool force,
                         std::ostream& out, std::ostream& err);

}  // namespace vorlane::generators
