/*
 * Hashes the paths a target owns so that running its writer can be judged by what changed.
 * hashPathContent turns a file or a whole directory tree into one digest, and hashRelPaths applies
 * it to each owned path in order. runFileTarget compares the list taken before the writer with the
 * one taken after. withChdir runs work inside another directory and restores the old one.
 */
#include "update/filestate.h"

#include <unistd.h>

#include <algorithm>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "integrations/sha256.h"
#include "scaffold/writes.h"

namespace vorlane::update {

namespace {

// This is also true for an empty list, so a target owning no paths always counts as having nothing
// present.
bool AllEmpty(const std::vector<std::string>& hashes) {
  return std::all_of(hashes.begin(), hashes.end(), [](const std::string& h) { return h.empty(); });
}

// The lines "<rel>:<digest>" of the readable non-directory entries below
// `dir` (entries as lstat shows them; file content read through links).
void CollectDigestLines(const std::string& dir, const std::string& rel,
                        std::vector<std::string>& lines) {
  // An unreadable directory adds no lines, so its parent's digest is computed without it.
  Result<std::vector<fs::FileInfo>> entries = fs::ReadDir(dir);
  if (!entries.ok()) return;
  for (const fs::FileInfo& e : *entries) {
    const std::string p = path::Join(dir, e.name);
    const std::string r = rel.empty() ? e.name : rel + "/" + e.name;
    if (e.is_dir()) {
      CollectDigestLines(p, r, lines);
      continue;
    }
    // Entries whose content cannot be read are dropped and add nothing to the digest.
    Result<std::string> data = fs::ReadRegularFile(p);
    if (data.ok()) lines.push_back(r + ":" + integrations::sha256Hex(*data));
  }
}

}  // namespace

std::string hashPathContent(const std::string& p) {
  Result<fs::FileInfo> info = fs::Stat(p);
  if (!info.ok()) return "";
  if (!info->is_dir()) {
    Result<std::string> data = fs::ReadRegularFile(p);
    return data.ok() ? integrations::sha256Hex(*data) : "";
  }
  std::vector<std::string> lines;
  CollectDigestLines(p, "", lines);
  // Sorting makes the digest independent of the order ReadDir returns entries in.
  std::sort(lines.begin(), lines.end());
  const std::string joined = text::Join(lines, "\n");
  return integrations::sha256Hex(joined);
}

std::vector<std::string> hashRelPaths(const std::string& dir,
                                      const std::vector<std::string>& rels) {
  std::vector<std::string> out;
  out.reserve(rels.size());
  for (const std::string& rel : rels) out.push_back(hashPathContent(path::Join(dir, rel)));
  return out;
}

TargetResult runFileTarget(const std::string& id, const std::string& display,
                           const std::string& dir, const std::vector<std::string>& rels,
                           const std::function<Status(const std::string& dir)>& writer,
                           const UpdateOptions& options) {
  // The result starts as missing with an empty message, and both early returns keep that.
  TargetResult r{id, std::string(kMissing), display, ""};
  const std::vector<std::string> before = hashRelPaths(dir, rels);
  if (AllEmpty(before) && !options.InstallMissing) return r;
  if (Status s = writer(dir); !s.ok()) {
    r.State = kFailed;
    r.Message = s.error().message;
    return r;
  }
  const std::vector<std::string> after = hashRelPaths(dir, rels);
  if (AllEmpty(before) && AllEmpty(after)) return r;
  // Whole lists are compared, so any one path changing, appearing or vanishing gives updated. For
  // example, hashes {h, ""} before and {"", ""} after give updated, because the list before was
  // not all empty.
  r.State = before == after ? kSkipped : kUpdated;
  return r;
}

Status withChdir(const std::string& dir, const std::function<Status()>& fn) {
  VORLANE_TRY(old, fs::Getwd());
  if (::chdir(dir.c_str()) != 0) return fs::ErrnoError("chdir", dir, errno);
  // The guard is built only after chdir succeeded, so a failed chdir never tries to change back.
  // Once built, it restores the old directory after fn returns or throws.
  scaffold::ChdirBack back(std::move(old));
  return fn();
}

}  // namespace vorlane::update
