/*
 * Keeps one cache per thread of file reads, folder listings, stat answers and memos. The outermost
 * ScopedReadCache creates it and deletes it when it ends. Each lookup function checks the
 * thread-local pointer and, when it is null, asks the file system directly. Failures are cached
 * like successes, so a path that fails is also asked only once. listDir and readFolder build on
 * readDirTypes, pathExists reuses listings that readDirTypes already stored before falling back to
 * a cached stat, and readRegularFile copies out of the text that readRegularFileShared keeps.
 */
#include "project/readcache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"

namespace vorlane::project {

namespace {

// Every map is keyed by the string exactly as the caller gave it, so "a/b" and "./a/b" are cached
// apart.
struct ReadCache {
  std::unordered_map<std::string, Result<SharedText>> files;
  std::unordered_map<std::string, Result<std::vector<std::string>>> listings;
  std::unordered_map<std::string, Result<std::vector<fs::FileInfo>>> types;
  std::unordered_map<std::string, Result<fs::FileInfo>> stats;
  std::unordered_map<std::string, std::any> memos;
};

// Each thread sees only its own cache; null means no run is active on this thread.
thread_local ReadCache* activeCache = nullptr;

Result<std::vector<std::string>> listDirUncached(const std::string& dir);

}  // namespace

// Only a scope that finds no cache creates one and becomes its owner; nested scopes leave owner_
// false and share the outer cache.
ScopedReadCache::ScopedReadCache() {
  if (activeCache == nullptr) {
    activeCache = new ReadCache();
    owner_ = true;
  }
}

// A nested scope ending leaves the outer run's entries alone; the owner frees them all, which also
// invalidates every pointer runMemo handed out.
ScopedReadCache::~ScopedReadCache() {
  if (!owner_) return;
  delete activeCache;
  activeCache = nullptr;
}

Result<SharedText> readRegularFileShared(const std::string& path) {
  auto share = [](Result<std::string> data) -> Result<SharedText> {
    if (!data.ok()) return std::move(data).take_error();
    return SharedText(std::make_shared<const std::string>(std::move(*data)));
  };
  // Without a run, each call reads the file again and returns a new SharedText.
  if (activeCache == nullptr) return share(fs::ReadRegularFile(path));
  auto it = activeCache->files.find(path);
  if (it == activeCache->files.end())
    it = activeCache->files.emplace(path, share(fs::ReadRegularFile(path))).first;
  return it->second;
}

Result<std::string> readRegularFile(const std::string& path) {
  // Inside a run, the text is copied out of the cached shared string, so the caller owns a string
  // it may change.
  if (activeCache == nullptr) return fs::ReadRegularFile(path);
  auto shared = readRegularFileShared(path);
  if (!shared.ok()) return std::move(shared).take_error();
  return std::string(**shared);
}

Result<fs::FileInfo> statPath(const std::string& p) {
  if (activeCache == nullptr) return fs::Stat(p);
  auto it = activeCache->stats.find(p);
  if (it == activeCache->stats.end()) it = activeCache->stats.emplace(p, fs::Stat(p)).first;
  return it->second;
}

namespace {

/// True when a listing the run already made holds `p` as an entry that is
/// no symbolic link (stat would follow it), `p` being written cleanly (else
/// stat could resolve it another way than folder plus name). An entry not
/// found proves nothing: a file system may match names regardless of case.
bool listedAsPlainEntry(const std::string& p) {
  // A path that is not in its cleaned form, such as "docs/./gone.md", could name something other
  // than folder plus base name, so it is left to stat.
  if (p.empty() || path::Clean(p) != p) return false;
  const std::string name = path::Base(p);
  if (name == "." || name == ".." || name == "/") return false;
  // Only a listing that readDirTypes already stored counts; this never lists the folder itself,
  // and a failed listing vouches for nothing.
  auto listed = activeCache->types.find(path::Dir(p));
  if (listed == activeCache->types.end() || !listed->second.ok()) return false;
  const std::vector<fs::FileInfo>& entries = *listed->second;
  auto before = [](const fs::FileInfo& e, const std::string& n) { return e.name < n; };
  // The binary search relies on the entries being in name order.
  auto it = std::lower_bound(entries.begin(), entries.end(), name, before);
  // A symlink may dangle, so it is left to stat, which follows it.
  return it != entries.end() && it->name == name && !it->is_symlink();
}

}  // namespace

bool pathExists(const std::string& p) {
  // A true from a listing is final; a false only means the listing could not decide, so statPath
  // asks and caches the answer.
  if (activeCache != nullptr && listedAsPlainEntry(p)) return true;
  return statPath(p).ok();
}

std::any* runMemo(const std::string& key) {
  if (activeCache == nullptr) return nullptr;
  // operator[] creates an empty std::any on first use, so callers must test has_value before
  // reading it; the pointer stays valid until the owning scope ends.
  return &activeCache->memos[key];
}

Result<FolderEntries> readFolder(const std::string& dir) {
  std::any* memo = runMemo("folder\n" + dir);
  // The memo holds a Result<FolderEntries>, so a failed listing is remembered as well.
  if (memo != nullptr && memo->has_value())
    return std::any_cast<const Result<FolderEntries>&>(*memo);
  Result<FolderEntries> folder = [&]() -> Result<FolderEntries> {
    auto listed = readDirTypes(dir);
    if (!listed.ok()) return std::move(listed).take_error();
    std::vector<FolderEntry> entries;
    entries.reserve(listed->size());
    for (const fs::FileInfo& info : *listed)
      entries.push_back(FolderEntry{info, path::Join(dir, info.name), std::nullopt});
    return FolderEntries(std::make_shared<const std::vector<FolderEntry>>(std::move(entries)));
  }();
  if (memo != nullptr) *memo = folder;
  return folder;
}

const Result<SharedText>& entryText(const FolderEntry& entry) {
  // text is mutable, so an entry inside the shared const vector can still be filled; later calls
  // return the stored result.
  if (!entry.text) entry.text = readRegularFileShared(entry.path);
  return *entry.text;
}

Result<std::vector<fs::FileInfo>> readDirTypes(const std::string& dir) {
  if (activeCache == nullptr) return fs::ReadDirTypes(dir);
  auto it = activeCache->types.find(dir);
  if (it == activeCache->types.end())
    it = activeCache->types.emplace(dir, fs::ReadDirTypes(dir)).first;
  return it->second;
}

Result<std::vector<std::string>> listDir(const std::string& dir) {
  if (activeCache == nullptr) return listDirUncached(dir);
  auto it = activeCache->listings.find(dir);
  if (it == activeCache->listings.end())
    it = activeCache->listings.emplace(dir, listDirUncached(dir)).first;
  return it->second;
}

namespace {

Result<std::vector<std::string>> listDirUncached(const std::string& dir) {
  auto entries = readDirTypes(dir);
  if (!entries.ok()) return std::move(entries).take_error();
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (const fs::FileInfo& e : *entries)
    if (!e.is_dir()) names.push_back(e.name);
  return names;
}

}  // namespace

std::vector<Doc> readDocs(const std::vector<std::string>& paths) {
  std::vector<Doc> docs;
  docs.reserve(paths.size());
  // Each read goes through the run cache, so a document in several lists shares one text; the
  // order and duplicates of paths are kept.
  for (const std::string& p : paths) docs.push_back(Doc{p, readRegularFileShared(p)});
  return docs;
}

}  // namespace vorlane::project
