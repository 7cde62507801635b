#pragma once
// Finding roadmaps: the candidate files of the state folders, the selection
// of one document by name, the fragment lookup of `roadmap show`, the
// listing by state, and the roadmap named by a REQ's frontmatter.
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "project/frontmatter.h"

namespace vorlane::generators {

/// The state folders that lookups and the listing walk, in this order.
inline constexpr std::array<std::string_view, 6> roadmapStateDirs = {
    "analyzing", "wip", "backlog", "blocked", "done", "abandoned"};

/// Every roadmap file of the state folders: by_agent, <roadmap_dir>/<ns>/<state>
/// for each namespace of the roadmap root, then each state; flat,
/// <roadmap_dir>/<state>. Within a folder, entries that are not directories
/// (lstat) whose extension is ".md" in any letter case, in name order, each
/// as the cleaned folder/name. Missing or unreadable folders are skipped.
std::vector<std::string> roadmapCandidateFiles(const config::ProjectConfig& cfg);

/// True when the lower-cased `text` contains the lower-cased `fragment`.
bool containsIgnoreCase(std::string_view text, std::string_view fragment);

/// One of `candidates` picked by `name`: the files whose name without one
/// ".md" equals `name` without one ".md" ignoring case, or else the files
/// whose name contains `name` ignoring case. None gives `notFound`; several
/// give "multiple <kindPlural> match <%q name> — be more specific:" and
/// "\n  <path>" per match in candidate order. A blank name is refused with
/// "<kind> name is required — …" before anything is compared.
Result<std::string> selectArtifactByName(std::string_view kind, std::string_view kindPlural,
                                         std::string_view name,
                                         const std::vector<std::string>& candidates,
                                         const Error& notFound);

/// The roadmap of the state folders selected by `name` (configuration
/// loaded here); "roadmap <%q name> not found in any state directory"
/// (kNotFound) when none matches.
Result<std::string> findRoadmap(std::string_view name);

/// The files matched by the pattern <roadmap_dir>/*/*<name>*.md (by_agent:
/// <roadmap_dir>/*/*/*<name>*.md), the name taken as pattern text, in
/// folder then file name order (configuration loaded here). A blank name,
/// a malformed pattern and no match are errors.
Result<std::vector<std::string>> resolveRoadmapMatches(std::string_view name);

/// The roadmaps of one state folder.
struct RoadmapGroup {
  std::string label;               ///< "state" or "namespace/state"
  std::vector<std::string> names;  ///< files named exactly *.md, by name
};

/// The non-empty groups of the state folders, in lookup order; folders that
/// cannot be read are left out.
std::vector<RoadmapGroup> ListRoadmapGroups(const config::ProjectConfig& cfg);

/// Prints the roadmaps of the state folders grouped by folder ("[state]" or
/// "[namespace/state]", then "  <file name>" per file named exactly *.md),
/// or the creation hint when there is none. Never fails.
void ListRoadmaps(const config::ProjectConfig& cfg, std::ostream& out);

/// The frontmatter key `roadmap` (any letter case) of a REQ's text.
inline std::string extractFrontmatterRoadmap(std::string_view reqText) {
  return project::FrontmatterFieldAnyCase(reqText, "roadmap");
}

}  // namespace vorlane::generators
