/*
 * Finds roadmap Markdown files under the configured roadmap folder, laid out as one folder per
 * lifecycle state or, in by_agent mode, one per namespace and state. stateFolders fixes the walk
 * order and the labels; the candidate list and the grouped listing both follow that order and skip
 * folders that cannot be read. selectArtifactByName turns a typed name into one path: an exact
 * basename first, then a substring, ignoring case.
 */
#include "generators/roadmap_lookup.h"

#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "project/locators.h"
#include "project/namespaces.h"

namespace vorlane::generators {

namespace {

/// The state folders to walk, each with the label the listing shows for it.
struct StateFolder {
  std::string dir;
  std::string label;
};

// Folders come namespace by namespace: every state of one namespace before the next namespace. In
// by_agent mode the flat <roadmap_dir>/<state> folders are never walked.
std::vector<StateFolder> stateFolders(const config::ProjectConfig& cfg) {
  std::vector<StateFolder> folders;
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg))
      for (std::string_view state : roadmapStateDirs)
        folders.push_back({path::Join({cfg.RoadmapDir, ns, state}), ns + "/" + std::string(state)});
    return folders;
  }
  for (std::string_view state : roadmapStateDirs)
    folders.push_back({path::Join(cfg.RoadmapDir, state), std::string(state)});
  return folders;
}

// Only a lower-case ".md" is dropped: "a.md" gives "a", while "NOTES.MD" stays whole.
std::string withoutMD(std::string_view s) { return text::TrimSuffix(s, ".md"); }

}  // namespace

std::vector<std::string> roadmapCandidateFiles(const config::ProjectConfig& cfg) {
  std::vector<std::string> files;
  for (const StateFolder& folder : stateFolders(cfg)) {
    auto entries = fs::ReadDir(folder.dir);
    if (!entries.ok()) continue;
    for (const fs::FileInfo& e : *entries)
      if (!e.is_dir() && text::EqualFold(path::Ext(e.name), ".md"))
        files.push_back(path::Join(folder.dir, e.name));
  }
  return files;
}

bool containsIgnoreCase(std::string_view s, std::string_view fragment) {
  return text::Contains(text::ToLower(s), text::ToLower(fragment));
}

Result<std::string> selectArtifactByName(std::string_view kind, std::string_view kindPlural,
                                         std::string_view name,
                                         const std::vector<std::string>& candidates,
                                         const Error& notFound) {
  // A blank name is a fragment of every file: refuse it rather than act on
  // whichever file happens to come first.
  if (text::TrimSpace(name).empty()) {
    std::string k(kind);
    return MakeError(k + " name is required — an empty name matches every " + k +
                         " and would act on an arbitrary one; pass the basename (or a unique "
                         "fragment) explicitly");
  }
  // Only the exact test uses this key; the fragment test uses the name as typed, so
  // "ROADMAP-auth.MD" is found as a substring of "ROADMAP-auth.md", not as an exact match.
  std::string key = withoutMD(name);
  std::vector<std::string> exact, fragment;
  for (const std::string& c : candidates) {
    std::string base = path::Base(c);
    if (text::EqualFold(withoutMD(base), key))
      exact.push_back(c);
    else if (containsIgnoreCase(base, name))
      fragment.push_back(c);
  }
  // Any exact match hides every fragment match: "roadmap-auth" picks ROADMAP-auth.md alone, even
  // though ROADMAP-auth-v2.md also contains it.
  const std::vector<std::string>& matches = exact.empty() ? fragment : exact;
  if (matches.empty()) return notFound;
  // The same basename in two state folders gives two exact matches and so the ambiguity error, not
  // the first folder's file.
  if (matches.size() == 1) return matches[0];
  std::string msg = "multiple " + std::string(kindPlural) + " match " + text::Quote(name) +
                    " — be more specific:";
  for (const std::string& m : matches) msg += "\n  " + m;
  return MakeError(std::move(msg));
}

Result<std::string> findRoadmap(std::string_view name) {
  VORLANE_TRY(cfg, config::Load());
  Error notFound = MakeError(
      "roadmap " + text::Quote(name) + " not found in any state directory", ErrorKind::kNotFound);
  return selectArtifactByName("roadmap", "roadmaps", name, roadmapCandidateFiles(cfg), notFound);
}

Result<std::vector<std::string>> resolveRoadmapMatches(std::string_view name) {
  if (text::TrimSpace(name).empty())
    return MakeError(
        "roadmap name is required — an empty name matches every roadmap; pass the basename (or "
        "a unique fragment) explicitly");
  VORLANE_TRY(cfg, config::Load());
  // The root is joined (so an empty root means the working directory, not
  // "/"); the name goes in as written and may use pattern characters.
  std::string prefix = path::Join(cfg.RoadmapDir, project::isByAgent(cfg) ? "*/*" : "*");
  std::string pattern = prefix + "/*" + std::string(name) + "*.md";
  auto matches = path::Glob(pattern);
  if (!matches.ok()) return matches;
  if (matches->empty())
    return MakeError("no roadmap found matching " + text::Quote(name), ErrorKind::kNotFound);
  return matches;
}

std::vector<RoadmapGroup> ListRoadmapGroups(const config::ProjectConfig& cfg) {
  std::vector<RoadmapGroup> groups;
  for (const StateFolder& folder : stateFolders(cfg)) {
    auto entries = fs::ReadDir(folder.dir);
    if (!entries.ok()) continue;
    std::vector<std::string> names;
    for (const fs::FileInfo& e : *entries)
      if (!e.is_dir() && project::isMarkdownName(e.name)) names.push_back(e.name);
    if (!names.empty()) groups.push_back(RoadmapGroup{folder.label, std::move(names)});
  }
  return groups;
}

void ListRoadmaps(const config::ProjectConfig& cfg, std::ostream& out) {
  std::vector<RoadmapGroup> groups = ListRoadmapGroups(cfg);
  for (const RoadmapGroup& g : groups) {
    out << "[" << g.label << "]\n";
    for (const std::string& n : g.names) out << "  " << n << "\n";
  }
  if (groups.empty())
    out << "Nenhum roadmap encontrado. Crie um com '" << project::RoadmapNewLine(cfg) << "'.\n";
}

}  // namespace vorlane::generators
