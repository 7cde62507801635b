#include "validator/branch_links.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/locators.h"
#include "project/readcache.h"
#include "validator/anchor.h"
#include "validator/branch_match.h"
#include "validator/scope_redirect.h"
#include "validator/validator.h"
#include "project/root.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kLinksFileName = project::kBranchLinksFile;

/// The links of a decoded file: a JSON object (or null) whose `links` is
/// missing, null or an object of texts.
Result<BranchLinks> linksFromJSON(const nlohmann::json& doc) {
  BranchLinks links;
  if (doc.is_null()) return links;
  if (!doc.is_object()) return MakeError("not a JSON object");
  auto it = doc.find("links");
  if (it == doc.end() || it->is_null()) return links;
  if (!it->is_object()) return MakeError("\"links\" is not an object of texts");
  for (const auto& [branch, roadmap] : it->items()) {
    if (!roadmap.is_string()) return MakeError("\"links\" is not an object of texts");
    links[branch] = roadmap.get<std::string>();
  }
  return links;
}

/// The links of the file at `path`; any failure, a missing file included,
/// is an error (kNotExist for a missing one).
Result<BranchLinks> loadBranchLinks(const std::string& path) {
  auto content = project::readRegularFile(path);
  if (!content.ok()) return std::move(content).take_error();
  auto doc = json::Decode(*content);
  if (!doc.ok()) return std::move(doc).take_error();
  return linksFromJSON(*doc);
}

/// The file's bytes: `version` 1, then the links in byte order, indented by
/// two blanks, <, > and & escaped, one final newline.
std::string encodeBranchLinks(const BranchLinks& links) {
  nlohmann::ordered_json doc;
  doc["version"] = 1;
  nlohmann::ordered_json linked = nlohmann::ordered_json::object();
  for (const auto& [branch, roadmap] : links) linked[branch] = roadmap;
  doc["links"] = std::move(linked);
  return json::Write(doc, json::Style{/*indent=*/true, /*escape_html=*/true}) + "\n";
}

/// True when some folder of `dirs` lists an entry named exactly `name`.
bool listedIn(const std::vector<std::string>& dirs, const std::string& name) {
  for (const std::string& dir : dirs) {
    auto names = project::listDir(dir);
    if (!names.ok()) continue;
    for (const std::string& n : *names)
      if (n == name) return true;
  }
  return false;
}

/// Found by inference: the single name when there is exactly one.
void inferred(BranchRoadmapResolution& res, const std::vector<std::string>& matches) {
  res.Found = true;
  res.Source = "inference";
  if (matches.size() == 1) res.Roadmap = matches.front();
}

/// Keeps the done matches that origin's default branch `ref` does not
/// already hold in one of `doneDirs`: those were concluded elsewhere and no
/// longer govern new work. A folder whose listing fails keeps the match
/// with a warning.
std::vector<std::string> doneMatchesNotOnDefaultBranch(const std::vector<std::string>& matches,
                                                       const std::vector<std::string>& doneDirs,
                                                       const std::string& ref,
                                                       std::vector<std::string>& warnings) {
  std::map<std::string, Result<std::set<std::string>>> listings;  // one git call per folder
  auto listing = [&](const std::string& dir) -> const Result<std::set<std::string>>& {
    auto it = listings.find(dir);
    if (it == listings.end())
      it = listings.emplace(dir, mdBasenamesInGitTreeWithError(ref, dir)).first;
    return it->second;
  };
  std::vector<std::string> kept;
  for (const std::string& match : matches) {
    bool keep = true;
    for (const std::string& dir : doneDirs) {
      const Result<std::set<std::string>>& names = listing(dir);
      if (!names.ok()) {
        warnings.push_back(fmt::format(
            "branch_done_scope_unverifiable: git ls-tree {} -- {} failed: {}; accepting match in "
            "done/ with degraded confidence",
            ref, dir, names.error().message));
        break;
      }
      if (names->count(match)) {
        keep = false;
        break;
      }
    }
    if (keep) kept.push_back(match);
  }
  return kept;
}

}  // namespace

std::string BranchLinkPath(const config::ProjectConfig& cfg) {
  return path::Join(cfg.RoadmapDir, kLinksFileName);
}

std::optional<BranchLinks> readBranchLinks(const config::ProjectConfig& cfg) {
  auto links = loadBranchLinks(BranchLinkPath(cfg));
  if (!links.ok()) return std::nullopt;
  return std::move(*links);
}

BranchLinkLookup BranchLinkFor(std::string_view branch, const std::vector<std::string>& wipDirs,
                               const std::vector<std::string>& doneDirs,
                               const config::ProjectConfig& cfg) {
  BranchLinkLookup out;
  std::optional<BranchLinks> links = readBranchLinks(cfg);
  if (!links) return out;
  auto it = links->find(std::string(branch));
  if (it == links->end()) return out;
  out.roadmap = text::TrimSpace(it->second);
  if (out.roadmap.empty()) return out;
  out.exists = true;
  out.present = listedIn(wipDirs, out.roadmap) || listedIn(project::ResolveBlockedDirs(cfg), out.roadmap) ||
                listedIn(doneDirs, out.roadmap);
  return out;
}

std::string BranchLinkStaleWarning(std::string_view branch, std::string_view roadmap,
                                   const config::ProjectConfig& cfg) {
  return fmt::format(
      "branch_link_stale: the written link for branch {} names roadmap {}, which is no longer in "
      "wip/, blocked/ nor done/ — falling back to name inference. Re-create the link with "
      "'vorlane branch new', or drop the entry from {}",
      text::Quote(branch), text::Quote(roadmap), BranchLinkPath(cfg));
}

Status RecordBranchLink(std::string_view branch, const config::ProjectConfig& cfg) {
  const std::string slug = NormalizeBranchSlug(branchSlugOf(branch));
  RoadmapSlugMatches m = MatchRoadmapsForBranchSlug(slug, project::ResolveWIPDirs(cfg), {});
  if (m.matches.size() != 1) return Status::Ok();
  return writeBranchLink(branch, m.matches.front(), cfg);
}

Status writeBranchLink(std::string_view branch, std::string_view roadmap,
                       const config::ProjectConfig& cfg) {
  const std::string file = BranchLinkPath(cfg);
  auto current = loadBranchLinks(file);
  BranchLinks links;
  if (current.ok()) {
    links = std::move(*current);
  } else if (!current.error().Is(ErrorKind::kNotExist)) {
    // Rewriting a file that cannot be read back (a merge conflict left in
    // it, say) would silently drop every link recorded so far.
    Error cause = std::move(current).take_error();
    std::string message = fmt::format(
        "read branch links {}: {} — file left unchanged; repair or remove it to record new links",
        file, cause.message);
    return WrapError(std::move(message), std::move(cause));
  }
  links[std::string(branch)] = std::string(roadmap);
  const std::string data = encodeBranchLinks(links);

  auto root = project::Root();
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(file, root.error());
  std::string target = path::IsAbs(file) ? file : path::Join(*root, file);
  return pathguard::GuardedWrite(*root, target, data, 0644);
}

BranchRoadmapResolution ResolveBranchRoadmapForExisting(std::string_view branch,
                                                        const std::vector<std::string>& wipDirs,
                                                        const std::vector<std::string>& blockedDirs,
                                                        const std::vector<std::string>& doneDirs,
                                                        const config::ProjectConfig& cfg) {
  BranchRoadmapResolution res;
  BranchLinkLookup link = BranchLinkFor(branch, wipDirs, doneDirs, cfg);
  if (link.exists && link.present) {
    res.Found = true;
    res.Source = "written-link";
    res.Roadmap = link.roadmap;
    return res;
  }
  if (link.exists) res.Warnings.push_back(BranchLinkStaleWarning(branch, link.roadmap, cfg));

  const std::string slug = NormalizeBranchSlug(branchSlugOf(branch));
  // One listing of each folder serves both the names seen (wip, blocked,
  // done in that order) and the two matching passes.
  RoadmapSlugMatches active = MatchRoadmapsForBranchSlug(slug, wipDirs, blockedDirs);
  RoadmapSlugMatches done = MatchRoadmapsForBranchSlug(slug, {}, doneDirs);
  res.Available = std::move(active.seen);
  res.Available.insert(res.Available.end(), done.seen.begin(), done.seen.end());

  if (!active.matches.empty()) {
    inferred(res, active.matches);
    return res;
  }
  if (done.matches.empty()) return res;

  std::optional<std::string> ref = deriveOriginDefaultBranch();
  if (!ref) {
    inferred(res, done.matches);
    res.Warnings.push_back(
        "branch_done_scope_unverifiable: cannot verify done/ scope — no resolvable origin ref; "
        "accepting match in done/ with degraded confidence");
    return res;
  }
  std::vector<std::string> kept = doneMatchesNotOnDefaultBranch(done.matches, doneDirs, *ref,
                                                                res.Warnings);
  if (!kept.empty()) inferred(res, kept);
  return res;
}

}  // namespace vorlane::validator
