/*
 * Detects when a branch's document directories differ from those recorded in the loaded
 * origin/main anchor so that committed Markdown documents drop out of view. Committed names come
 * from git ls-tree at the anchor's ref under each old directory. Visible names come from one walk
 * of every working directory on disk, done at most once per call. A committed base name missing
 * from that visible set is reported as lost. Matching is by file name only, so a document moved
 * under any working directory, in any subfolder, counts as still visible.
 */
#include "validator/scope_redirect.h"

#include <optional>

#include <fmt/format.h>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/expand_path.h"
#include "project/locators.h"
#include "project/readcache.h"
#include "validator/anchor.h"
#include "validator/git_exec.h"

namespace vorlane::validator {

namespace {

std::string expandClean(const std::string& dir) { return path::Clean(config::ExpandPath(dir)); }

// True when `inner` lies strictly inside `outer` (both expanded and cleaned).
bool strictlyInside(const std::string& outer, const std::string& inner) {
  // Rel gives the way from outer to inner: "." means the same directory, and ".." or a "../"
  // prefix means inner lies outside. A child named "..x" is still inside; a Rel error counts as
  // not inside.
  auto rel = path::Rel(outer, inner);
  if (!rel.ok() || *rel == ".") return false;
  return !(*rel == ".." || rel->rfind("../", 0) == 0);
}

// Adds the names of the Markdown files under `dir`, recursively; entries that
// cannot be read are passed over and symbolic links are never followed.
void walkMarkdownNames(const std::string& dir, std::set<std::string>& names) {
  auto entries = project::readDirTypes(dir);
  if (!entries.ok()) return;
  for (const fs::FileInfo& e : *entries) {
    // Only base names are kept, so equal names in different subfolders count once.
    if (e.is_dir())
      walkMarkdownNames(path::Join(dir, e.name), names);
    else if (project::isMarkdownName(e.name))
      names.insert(e.name);
  }
}

std::set<std::string> committedNames(const std::string& ref,
                                     const std::vector<std::string>& dirs) {
  std::set<std::string> names;
  for (const std::string& d : dirs) {
    // A directory git cannot list adds no names, so nothing under it is reported as lost.
    auto found = mdBasenamesInGitTreeWithError(ref, d);
    if (found.ok()) names.insert(found->begin(), found->end());
  }
  return names;
}

}  // namespace

Result<std::set<std::string>> mdBasenamesInGitTreeWithError(const std::string& ref,
                                                            const std::string& dir) {
  // Runs git in the current directory. --literal-pathspecs keeps wildcard characters in `dir` from
  // acting as patterns, -r descends into subtrees, and -z ends each name with NUL, so names come
  // through unquoted.
  auto out = gitOutput(
      ".", {"--literal-pathspecs", "ls-tree", "-r", "-z", "--name-only", ref, "--", dir});
  if (!out.ok()) return std::move(out).take_error();
  std::set<std::string> names;
  size_t start = 0;
  const std::string& s = *out;
  // Splits at each NUL. The trailing NUL moves `start` past the end, which stops the loop, and
  // empty entries are skipped. For example, "docs/req/a/REQ-1.md\0docs/req/x.txt\0" gives
  // {"REQ-1.md"}.
  while (start < s.size()) {
    size_t end = s.find('\0', start);
    if (end == std::string::npos) end = s.size();
    std::string_view entry(s.data() + start, end - start);
    if (!entry.empty() && project::isMarkdownName(entry)) names.insert(path::Base(entry));
    start = end + 1;
  }
  return names;
}

std::set<std::string> mdBasenamesOnDisk(const std::vector<std::string>& working,
                                        const std::vector<std::string>& committed) {
  std::vector<std::string> committedClean;
  for (const std::string& c : committed) committedClean.push_back(expandClean(c));
  std::set<std::string> names;
  for (const std::string& w : working) {
    // Containment is checked on the cleaned form, while Stat and the walk use the expanded path as
    // given.
    std::string expanded = config::ExpandPath(w);
    std::string cleaned = path::Clean(expanded);
    bool containsCommitted = false;
    for (const std::string& c : committedClean)
      if (strictlyInside(cleaned, c)) containsCommitted = true;
    // Walking a directory that holds an old one would count the documents left behind there as
    // still visible.
    if (containsCommitted) continue;
    auto info = fs::Stat(expanded);
    // Working entries that do not exist or cannot be stat'ed add nothing.
    if (!info.ok()) continue;
    // A working entry that is a file adds only its own name, and only if it is Markdown.
    if (info->is_dir())
      walkMarkdownNames(expanded, names);
    else if (project::isMarkdownName(expanded))
      names.insert(path::Base(expanded));
  }
  return names;
}

std::vector<std::string> scopeLostArtifacts(const std::set<std::string>& committed,
                                            const std::set<std::string>& onDisk) {
  std::vector<std::string> lost;
  // A committed name is kept if no directory on disk holds a file of that name.
  for (const std::string& name : committed)
    if (!onDisk.count(name)) lost.push_back(name);
  return lost;  // a std::set iterates in byte order
}

std::pair<std::string, std::string> formatLostArtifacts(const std::vector<std::string>& names,
                                                        size_t limit) {
  if (names.size() <= limit) return {text::Join(names, ", "), ""};
  // For example, seven names with a limit of 5 give "a, b, c, d, e" and " (and 2 more)".
  std::vector<std::string> head(names.begin(), names.begin() + static_cast<long>(limit));
  return {text::Join(head, ", "), fmt::format(" (and {} more)", names.size() - limit)};
}

bool stringSlicesSameSet(const std::vector<std::string>& first,
                         const std::vector<std::string>& second) {
  // Compared as sets of unique cleaned entries: with a length test first, a
  // repeated entry could stand in for a dropped directory.
  std::set<std::string> a, b;
  for (const std::string& s : first) a.insert(path::Clean(s));
  for (const std::string& s : second) b.insert(path::Clean(s));
  return a == b;
}

std::vector<std::string> scopeRedirectViolations(const config::ProjectConfig& cfg) {
  const originMainAnchor& anchor = currentOriginMainAnchor();
  // Without a loaded anchor that has directories and a ref there is nothing to compare against, so
  // there are no violations.
  if (anchor.state != anchorLoaded || !anchor.dirs || anchor.ref.empty()) return {};
  const originMainAnchorDirs& committed = *anchor.dirs;

  // Both lists feed mdBasenamesOnDisk, where the committed list decides which working directories
  // are skipped.
  std::vector<std::string> committedDirs = {committed.reqDir, committed.roadmapDir};
  committedDirs.insert(committedDirs.end(), committed.adrDirs.begin(), committed.adrDirs.end());
  std::vector<std::string> workingDirs = {cfg.REQDir, cfg.RoadmapDir};
  workingDirs.insert(workingDirs.end(), cfg.ADRDirs.begin(), cfg.ADRDirs.end());

  // The walk is the same for every setting; it is done once, and only when a
  // setting moved.
  std::optional<std::set<std::string>> onDisk;
  auto lostUnder = [&](const std::vector<std::string>& dirs) {
    // onDisk is filled only when a setting differs, so an unchanged configuration costs no walk
    // and no git call.
    if (!onDisk) onDisk = mdBasenamesOnDisk(workingDirs, committedDirs);
    // Only names committed under the given old directories are checked, but they are checked
    // against what every working directory shows.
    return scopeLostArtifacts(committedNames(anchor.ref, dirs), *onDisk);
  };

  std::vector<std::string> out;
  auto single = [&](const char* key, const std::string& was, const std::string& now) {
    // Paths are compared after cleaning but not expansion, so "docs/req/" and "docs/req" are the
    // same setting.
    if (path::Clean(was) == path::Clean(now)) return;
    std::vector<std::string> lost = lostUnder({was});
    // A moved setting whose old documents are all visible somewhere on disk gives no violation.
    if (lost.empty()) return;
    auto [listed, rest] = formatLostArtifacts(lost, 5);
    out.push_back(fmt::format(
        "scope redirect: {0} changed from {1} (origin/main) to {2} (disk) — {3} artifact(s) "
        "committed in origin/main under the original path are no longer visible in any "
        "governance directory on disk: {4}{5}. Move the artifacts to the new path before "
        "changing {0}, or revert the path change.",
        key, text::Quote(was), text::Quote(now), lost.size(), listed, rest));
  };
  single("req_dir", committed.reqDir, cfg.REQDir);
  single("roadmap_dir", committed.roadmapDir, cfg.RoadmapDir);
  // Reordering or repeating adr_dirs is no change. When the set differs, the names under all old
  // ADR directories are checked together in one message.
  if (!stringSlicesSameSet(committed.adrDirs, cfg.ADRDirs)) {
    std::vector<std::string> lost = lostUnder(committed.adrDirs);
    if (!lost.empty()) {
      auto [listed, rest] = formatLostArtifacts(lost, 5);
      out.push_back(fmt::format(
          "scope redirect: adr_dirs changed from {} (origin/main) to {} (disk) — {} artifact(s) "
          "committed in origin/main under the original paths are no longer visible in any "
          "governance directory on disk: {}{}. Move the artifacts to the new paths before "
          "changing adr_dirs, or revert the path change.",
          text::FormatList(committed.adrDirs), text::FormatList(cfg.ADRDirs), lost.size(), listed,
          rest));
    }
  }
  return out;
}

}  // namespace vorlane::validator
