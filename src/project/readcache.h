#pragma once
// Reading documents and listing folders, once per run: while a
// ScopedReadCache lives, a validation run (or any command that walks the
// project) reads each file and lists each folder once, and hands the texts
// out without copies. Only regular files are read (a named pipe is never
// waited on).
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/fs.h"

namespace vorlane::project {

/// The whole content of the regular file `path` (see fs::OpenRegularFile
/// for the failures; a read failure gives "read <path>: <reason>"). While a
/// ScopedReadCache is alive on this thread, a path is read once and later
/// calls get the same answer.
Result<std::string> readRegularFile(const std::string& path);

/// A document's text as read once; every reader of a run shares it.
using SharedText = std::shared_ptr<const std::string>;

/// readRegularFile without the copy: the same answer, as the shared text
/// (never null on success). Hot paths that read a document many times per
/// run use this one.
Result<SharedText> readRegularFileShared(const std::string& path);

/// fs::ReadDirTypes(dir) (entries in name order with their names and
/// types only), answered from the run's cache while a ScopedReadCache is
/// alive on this thread. The validator's folder walks use this one.
Result<std::vector<fs::FileInfo>> readDirTypes(const std::string& dir);

/// fs::Stat(p), answered from the run's cache while a ScopedReadCache is
/// alive on this thread.
Result<fs::FileInfo> statPath(const std::string& p);

/// fs::Stat(p).ok(). While a ScopedReadCache is alive, a folder the run
/// has already listed vouches for its entries that are not symbolic links
/// (when `p` is written cleanly), without asking the file system again.
bool pathExists(const std::string& p);

/// Makes one validation run read each document and list each folder once:
/// while it lives, readRegularFile and listDir answer repeated requests on
/// this thread from memory. A run must not write the files it reads. Nested
/// scopes share the outermost cache.
class ScopedReadCache {
 public:
  ScopedReadCache();
  ~ScopedReadCache();
  ScopedReadCache(const ScopedReadCache&) = delete;
  ScopedReadCache& operator=(const ScopedReadCache&) = delete;

 private:
  bool owner_ = false;
};

/// A file of a list and what reading it (readRegularFileShared) gave.
struct Doc {
  std::string path;
  Result<SharedText> text;
};

/// Each of `paths` with its text, in order: rules that visit the same list
/// many times per run walk this instead of looking each path up again.
std::vector<Doc> readDocs(const std::vector<std::string>& paths);

/// An entry of a folder as readFolder gives it: its name and type, its
/// path (folder joined with name) and, once asked for (entryText), what
/// reading it gave.
struct FolderEntry {
  fs::FileInfo info;
  std::string path;
  mutable std::optional<Result<SharedText>> text;  ///< filled by entryText
};

/// The entries of a folder, in name order.
using FolderEntries = std::shared_ptr<const std::vector<FolderEntry>>;

/// readDirTypes(dir) with each entry's path: listed once per run while a
/// ScopedReadCache lives, so the rules that walk the roadmap state folders
/// share one walk and each entry is read at most once. Fails with
/// readDirTypes' error.
Result<FolderEntries> readFolder(const std::string& dir);

/// readRegularFileShared(entry.path), read on the first call only.
const Result<SharedText>& entryText(const FolderEntry& entry);

/// The run's memo for a value derived only from what the run reads (file
/// lists, say): null when no ScopedReadCache is alive on this thread;
/// otherwise the slot for `key`, empty until a caller fills it, kept until
/// the outermost scope ends. Keys name what they hold and every input.
std::any* runMemo(const std::string& key);

/// The names of the entries of `dir` that are not directories (a symbolic
/// link counts as not a directory), in name order; the listing error when
/// `dir` cannot be read (kNotExist when it does not exist).
Result<std::vector<std::string>> listDir(const std::string& dir);

}  // namespace vorlane::project
