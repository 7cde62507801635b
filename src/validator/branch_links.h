#pragma once
// Branch links: the written pairing of a branch with the roadmap it was
// created for (`<roadmap_dir>/.vorlane-branch-links.json`), and the
// resolution of the roadmap that governs an existing branch — the written
// link first, then inference by name over wip, blocked and done.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::validator {

/// Full branch name → roadmap file name (a base name, not a path).
using BranchLinks = std::map<std::string, std::string>;

/// `roadmap_dir` joined with ".vorlane-branch-links.json".
std::string BranchLinkPath(const config::ProjectConfig& cfg);

/// The links of the branch-links file. None when the file is missing, not a
/// regular file, unreadable, not JSON, or its `links` is not an object of
/// texts; `version` is not checked.
std::optional<BranchLinks> readBranchLinks(const config::ProjectConfig& cfg);

/// What the written link of one branch says.
struct BranchLinkLookup {
  std::string roadmap;   ///< the linked name, trimmed ("" without a link)
  bool exists = false;   ///< a non-blank link is written for the branch
  bool present = false;  ///< a file of that exact name is in wip, blocked or done
};

/// The written link of `branch` (looked up exactly as given) and whether a
/// file of the linked name is in `wipDirs`, the blocked folders of `cfg` or
/// `doneDirs`.
BranchLinkLookup BranchLinkFor(std::string_view branch, const std::vector<std::string>& wipDirs,
                               const std::vector<std::string>& doneDirs,
                               const config::ProjectConfig& cfg);

/// The warning for a written link whose roadmap left wip, blocked and done.
std::string BranchLinkStaleWarning(std::string_view branch, std::string_view roadmap,
                                   const config::ProjectConfig& cfg);

/// Writes the link from `branch` to the one wip roadmap its normalised slug
/// matches. With no match or several, writes nothing and succeeds. Fails
/// as writeBranchLink does.
Status RecordBranchLink(std::string_view branch, const config::ProjectConfig& cfg);

/// Sets the link of `branch` to `roadmap`, keeping every other link, and
/// replaces the file through the guarded replace-by-rename write (mode
/// 0644) under the working directory, its links resolved. A file that
/// exists but cannot be read or decoded as links is left as it is and
/// reported, so that no recorded link is lost; a working directory that
/// cannot be determined refuses the write.
Status writeBranchLink(std::string_view branch, std::string_view roadmap,
                       const config::ProjectConfig& cfg);

/// Which roadmap governs an existing branch, and how that was decided.
struct BranchRoadmapResolution {
  bool Found = false;            ///< also true when several names match
  std::string Source = "none";   ///< "none", "written-link" or "inference"
  std::string Roadmap;           ///< the linked name or the single match; "" for several
  std::vector<std::string> Available;  ///< every name seen in wip, blocked, done (no link)
  std::vector<std::string> Warnings;   ///< stale-link and done-scope warnings, in order
};

/// The written link when its roadmap is still in wip, blocked or done;
/// otherwise inference by name over wip then blocked; failing that, the
/// matches in done that are not already in done on origin's default branch
/// (all of them, with a warning, when that branch or its listing cannot be
/// read). The folder lists are the state folders of `cfg`.
BranchRoadmapResolution ResolveBranchRoadmapForExisting(std::string_view branch,
                                                        const std::vector<std::string>& wipDirs,
                                                        const std::vector<std::string>& blockedDirs,
                                                        const std::vector<std::string>& doneDirs,
                                                        const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
