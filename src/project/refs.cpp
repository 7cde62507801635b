/*
 * Reads link fields from document text and finds the named files on disk. ExtractRefPath scans the
 * lines for a key and returns the first word that ends in ".md". The resolve functions first test
 * the normalised reference with pathExists, which can answer from the run cache. Only when it is
 * missing do they search by base name, either among the given REQ files or in every
 * lifecycle-state folder, and they mark any hits stale. Hits are gathered in a std::set, so they
 * come out sorted and without duplicates.
 */
#include "project/refs.h"

#include <set>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/expand_path.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/readcache.h"

namespace vorlane::project {

std::string ExtractRefPath(std::string_view text, std::string_view field) {
  // Line by line without copying: only lines whose key matches are copied.
  // The first colon of a line is the first colon of its trimmed form.
  text::SplitIter lines{text, "\n"};
  for (std::string_view line; lines.Next(&line);) {
    // The key ends at the first colon, so in "a: b.md: c" the key is "a" and the value is "b.md:
    // c".
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!text::EqualFold(text::TrimSpaceView(line.substr(0, colon)), field)) continue;
    std::string value = text::TrimSpace(line.substr(colon + 1));
    // A placeholder on the first matching line means the document has no link.
    if (value.empty() || value == "-" || value == "\u2013" || value == "\u2014") return "";
    // Only the first word counts, so "`docs/x.md` (moved)" gives docs/x.md; the ".md" test is
    // case-sensitive, so "x.MD" is passed over.
    std::string word = text::Trim(text::FieldsView(value)[0], "\"'`");
    if (word.size() >= 3 && word.compare(word.size() - 3, 3, ".md") == 0) return word;
  }
  return "";
}

bool contentHasStructuredRefValue(std::string_view text, const std::vector<std::string>& fields) {
  for (const std::string& f : fields) {
    // " REQ: " becomes "REQ", while "REQ::" becomes "REQ:", which no key can equal because keys
    // end at their first colon.
    std::string field = text::TrimSuffix(text::TrimSpace(f), ":");
    if (!field.empty() && !ExtractRefPath(text, field).empty()) return true;
  }
  return false;
}

std::string normalizeRefSeparator(std::string_view ref) {
  return config::ExpandPath(text::ReplaceAll(ref, "\\", "/"));
}

bool referenceExists(std::string_view ref) { return pathExists(normalizeRefSeparator(ref)); }

RefMatch resolveREQRefStatus(const std::vector<std::string>& req_files, std::string_view ref) {
  RefMatch m;
  std::string norm = normalizeRefSeparator(ref);
  if (pathExists(norm)) {
    m.paths.push_back(norm);
    return m;
  }
  // A bare file name has no folder it could have moved from, so nothing is searched.
  if (path::Dir(norm) == ".") return m;
  // The base name comes from the reference as written, so "old\\REQ-y.md" keeps its backslash and
  // matches no file.
  std::string base = path::Base(ref);
  if (base == ".") return m;
  std::set<std::string> found;
  for (const std::string& f : req_files)
    if (path::Base(f) == base) found.insert(f);
  m.paths.assign(found.begin(), found.end());
  m.stale = !m.paths.empty();
  return m;
}

bool isStaleRoadmapStateRef(std::string_view ref) {
  // For "docs/roadmaps/wip/R.md", Dir gives "docs/roadmaps/wip" and Base gives "wip", which is
  // then checked against the state names.
  return isLifecycleState(path::Base(path::Dir(ref)));
}

RefMatch ResolveRoadmapRef(std::string_view ref, const config::ProjectConfig& cfg) {
  RefMatch m;
  std::string norm = normalizeRefSeparator(ref);
  if (pathExists(norm)) {
    m.paths.push_back(norm);
    return m;
  }
  if (!isStaleRoadmapStateRef(ref)) return m;
  std::string base = path::Base(ref);
  if (base.empty() || base == "." || base == "/") return m;
  std::set<std::string> found;
  for (std::string_view state : lifecycleStateSet) {
    for (const std::string& dir : resolveStateDirs(state, cfg)) {
      auto entries = readDirTypes(dir);
      // Folders that cannot be listed are skipped; only entries that are not folders and have
      // exactly the base name count.
      if (!entries.ok()) continue;
      for (const fs::FileInfo& e : *entries)
        if (!e.is_dir() && e.name == base) found.insert(path::Join(dir, e.name));
    }
  }
  m.paths.assign(found.begin(), found.end());
  m.stale = !m.paths.empty();
  return m;
}

}  // namespace vorlane::project
