#include "project/adrs.h"

#include <functional>
#include <set>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/expand_path.h"
#include "project/docreaders.h"
#include "project/readcache.h"

namespace vorlane::project {

namespace {

/// Visits `p` and, when it is a real folder, everything below it, depth
/// first, entries in name order; symbolic links are reported, never entered.
/// `visit` gets each path with its lstat information and returns false to
/// stop the whole walk. Unreadable entries and folders are passed over.
bool walkTree(const std::string& p, const fs::FileInfo& info,
              const std::function<bool(const std::string&, const fs::FileInfo&)>& visit) {
  if (!visit(p, info)) return false;
  if (!info.is_dir()) return true;
  auto entries = readDirTypes(p);
  if (!entries.ok()) return true;
  for (const fs::FileInfo& e : *entries)
    if (!walkTree(path::Join(p, e.name), e, visit)) return false;
  return true;
}

void walk(const std::string& root,
          const std::function<bool(const std::string&, const fs::FileInfo&)>& visit) {
  auto info = fs::Lstat(root);
  if (!info.ok()) return;
  walkTree(root, *info, visit);
}

/// A regular file, or a symbolic link whose target is one.
bool isRegularOrLinkToOne(const std::string& p, const fs::FileInfo& info) {
  if (info.is_regular()) return true;
  if (!info.is_symlink()) return false;
  auto target = fs::Stat(p);
  return target.ok() && target->is_regular();
}

/// The key under which a file counts once: its absolute path (path::Abs
/// against `cwd`, the working directory looked up once per walk), else its
/// cleaned path.
std::string fileKey(const Result<std::string>& cwd, const std::string& p) {
  if (path::IsAbs(p)) return path::Clean(p);
  return cwd.ok() ? path::Join(*cwd, p) : path::Clean(p);
}

}  // namespace

bool isADRFileName(std::string_view name) {
  return text::ToUpper(name).compare(0, 4, "ADR-") == 0 && name.size() >= 3 &&
         name.substr(name.size() - 3) == ".md";
}

std::vector<std::string> WalkMarkdownFiles(const std::string& dir) {
  std::vector<std::string> files;
  walk(config::ExpandPath(dir), [&](const std::string& p, const fs::FileInfo& info) {
    if (p.ends_with(".md") && isRegularOrLinkToOne(p, info)) files.push_back(p);
    return true;
  });
  return files;
}

std::vector<std::string> WalkADRFilePaths(const std::string& dir) {
  std::vector<std::string> files;
  for (std::string& p : WalkMarkdownFiles(dir))
    if (isADRFileName(path::Base(p))) files.push_back(std::move(p));
  return files;
}

std::vector<std::string> ADRDirsMarkdownFiles(const config::ProjectConfig& cfg) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  const Result<std::string> cwd = fs::Getwd();
  for (const std::string& dir : cfg.ADRDirs)
    for (std::string& p : WalkMarkdownFiles(dir))
      if (seen.insert(fileKey(cwd, p)).second) files.push_back(std::move(p));
  return files;
}

std::vector<std::string> ResolveADRFiles(const config::ProjectConfig& cfg) {
  // Several rules of a run ask for the same list: it is found once.
  std::string key = "adr_files";
  for (const std::string& dir : cfg.ADRDirs) key += "\n" + dir;
  std::any* memo = runMemo(key);
  if (memo != nullptr && memo->has_value())
    return std::any_cast<const std::vector<std::string>&>(*memo);
  // A file's key keeps its base name, so dropping the other Markdown files
  // after the de-duplication keeps the same files in the same order.
  std::vector<std::string> files;
  for (std::string& p : ADRDirsMarkdownFiles(cfg))
    if (isADRFileName(path::Base(p))) files.push_back(std::move(p));
  if (memo != nullptr) *memo = files;
  return files;
}

std::string ADRFinder::Find(std::string_view name) {
  if (!indexed_) {
    indexed_ = true;
    for (const std::string& dir : dirs_)
      walk(config::ExpandPath(dir), [&](const std::string& p, const fs::FileInfo& info) {
        if (!info.is_dir()) first_by_name_.emplace(path::Base(p), p);  // the first one wins
        return true;
      });
  }
  auto it = first_by_name_.find(name);
  return it == first_by_name_.end() ? "" : it->second;
}

}  // namespace vorlane::project
