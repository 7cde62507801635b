#include "project/reqs.h"

#include <map>
#include <optional>
#include <set>

#include "base/fs.h"
#include "base/path.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/workdir.h"

namespace vorlane::project {

namespace {

/// Folder listings of one call, each folder read at most once.
class ListingCache {
 public:
  /// The entries of `dir`, or null when it cannot be read.
  const std::vector<fs::FileInfo>* Get(const std::string& dir) {
    auto it = cache_.find(dir);
    if (it == cache_.end()) {
      auto entries = readDirTypes(dir);
      std::optional<std::vector<fs::FileInfo>> value;
      if (entries.ok()) value = std::move(*entries);
      it = cache_.emplace(dir, std::move(value)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  /// False only when `parent` was listed without an entry `name`: then
  /// nothing below `parent`/`name` exists. An unlistable parent may hold it.
  bool MayHold(const std::string& parent, const std::string& name) {
    const auto* entries = Get(parent);
    if (entries == nullptr) return true;
    for (const fs::FileInfo& e : *entries)
      if (e.name == name) return true;
    return false;
  }

  /// The entries of `parent`/`name`, or null when it cannot be read. The
  /// child is not read when the parent was listed without such an entry.
  const std::vector<fs::FileInfo>* Child(const std::string& parent, const std::string& name) {
    if (!MayHold(parent, name)) return nullptr;
    return Get(path::Join(parent, name));
  }

 private:
  std::map<std::string, std::optional<std::vector<fs::FileInfo>>> cache_;
};

void addMarkdownFiles(const std::string& dir, const std::vector<fs::FileInfo>* entries,
                      std::set<std::string>& files) {
  if (entries == nullptr) return;
  for (const fs::FileInfo& e : *entries)
    if (!e.is_dir() && isMarkdownName(e.name)) files.insert(path::Join(dir, e.name));
}

/// The Markdown files of `dir` and of its six state folders.
void addFolderWithStates(ListingCache& cache, const std::string& dir,
                         std::set<std::string>& files) {
  addMarkdownFiles(dir, cache.Get(dir), files);
  for (std::string_view state : lifecycleStateSet) {
    std::string name(state);
    addMarkdownFiles(path::Join(dir, name), cache.Child(dir, name), files);
  }
}

}  // namespace

Result<std::vector<std::string>> ResolveREQFiles(const config::ProjectConfig& cfg) {
  if (cfg.REQDir.empty()) return std::vector<std::string>{};
  if (Status s = checkREQDirContained(cfg.REQDir); !s.ok()) return std::move(s).take_error();
  ListingCache cache;
  std::set<std::string> files;
  const std::string& dir = cfg.REQDir;
  addFolderWithStates(cache, dir, files);
  if (isByAgent(cfg)) {
    for (const std::string& ns : agentNamespacesFromEntries(cfg, cache.Get(dir))) {
      // A namespace folder that exists but cannot be listed may still hold
      // readable state folders: only a listing without it rules them out.
      if (!cache.MayHold(dir, ns)) continue;
      addFolderWithStates(cache, path::Join(dir, ns), files);
    }
  }
  return std::vector<std::string>(files.begin(), files.end());
}

namespace {

/// The memo key of what is found from the REQ folders of `cfg`.
std::string reqMemoKey(std::string_view what, const config::ProjectConfig& cfg) {
  std::string key(what);
  key += "\n" + cfg.REQDir + "\n" + cfg.RoadmapNamespacing;
  for (const std::string& agent : cfg.Agents) key += "\n" + agent;
  return key;
}

}  // namespace

Result<REQDocs> resolveREQDocs(const config::ProjectConfig& cfg) {
  // Every REQ rule of a run walks the same list: it is found and read once.
  std::any* memo = runMemo(reqMemoKey("req_docs", cfg));
  if (memo != nullptr && memo->has_value()) return std::any_cast<const Result<REQDocs>&>(*memo);
  auto files = ResolveREQFiles(cfg);
  Result<REQDocs> docs = files.ok() ? Result<REQDocs>(std::make_shared<const std::vector<Doc>>(
                                          readDocs(*files)))
                                    : Result<REQDocs>(files.error());
  if (memo != nullptr) *memo = docs;
  return docs;
}

}  // namespace vorlane::project
