/*
 * Makes the private dry-run directory and copies project paths into it by content. Sandbox::Create
 * makes a unique directory with mkdtemp under TempDir and keeps its absolute path; the destructor
 * deletes it again through removeAll. copyProjectTree calls copyPath for each relative path;
 * copyPath recurses through directories and passes every file or link target to CopyFileContent.
 * removeAll walks the other way, deleting each entry before its directory.
 */
#include "update/sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include "base/fs.h"
#include "base/path.h"

namespace vorlane::update {

namespace {

// An empty TMPDIR is treated as unset, so the fallback /tmp is used.
std::string TempDir() {
  const char* t = ::getenv("TMPDIR");
  return t != nullptr && *t != '\0' ? std::string(t) : std::string("/tmp");
}

// ReadRegularFileNamed reads the whole source, so this is where a pipe or device fails; the parent
// directories are made first and the copy always gets mode 0644, whatever the source's mode.
Status CopyFileContent(const std::string& src, const std::string& dst) {
  VORLANE_TRY(data, fs::ReadRegularFileNamed(src));
  if (Status s = fs::MkdirAll(path::Dir(dst), 0755); !s.ok()) return s;
  return fs::WriteFile(dst, data, 0644);
}

}  // namespace

Result<Sandbox> Sandbox::Create() {
  // mkdtemp overwrites the XXXXXX in place, so the template has to be a writable buffer, which
  // tmpl.data() gives.
  std::string tmpl = path::Join(TempDir(), "vorlane-update-XXXXXX");
  if (::mkdtemp(tmpl.data()) == nullptr)
    return Wrap("preparing dry-run sandbox", fs::ErrnoError("mkdtemp", tmpl, errno));
  // The Sandbox owns the directory before Abs is tried, so if Abs fails its destructor still
  // removes the directory just made.
  Sandbox box(tmpl);
  // Writers run in other working directories: the path must not depend on
  // this one.
  Result<std::string> abs = path::Abs(tmpl);
  if (!abs.ok()) return Wrap("preparing dry-run sandbox", std::move(abs).take_error());
  box.dir_ = *abs;
  return box;
}

Sandbox::~Sandbox() {
  if (!dir_.empty()) (void)removeAll(dir_);
}

Status copyPath(const std::string& src, const std::string& dst) {
  // Lstat rather than Stat, so that a link is seen as a link and handled below instead of being
  // followed here.
  Result<fs::FileInfo> info = fs::Lstat(src);
  if (!info.ok()) {
    if (info.error().kind == ErrorKind::kNotExist) return Status::Ok();
    return std::move(info).take_error();
  }
  if (info->is_symlink()) {
    // Any Stat failure on a link is taken as a dangling link and passed over without error.
    if (!fs::Stat(src).ok()) return Status::Ok();  // dangling
    return CopyFileContent(src, dst);
  }
  if (info->is_dir()) {
    if (Status s = fs::MkdirAll(dst, 0755); !s.ok()) return s;
    VORLANE_TRY(entries, fs::ReadDir(src));
    for (const fs::FileInfo& e : entries)
      if (Status s = copyPath(path::Join(src, e.name), path::Join(dst, e.name)); !s.ok()) return s;
    return Status::Ok();
  }
  return CopyFileContent(src, dst);
}

Status copyProjectTree(const std::string& project, const std::string& sandbox,
                       const std::vector<std::string>& rels) {
  // Copying stops at the first failing path, and whatever was copied before it stays in the
  // sandbox.
  for (const std::string& rel : rels)
    if (Status s = copyPath(path::Join(project, rel), path::Join(sandbox, rel)); !s.ok())
      return Wrap("sandbox: copying " + rel, std::move(s).take_error());
  return Status::Ok();
}

Status removeAll(const std::string& p) {
  // Lstat again, so that a link to a directory is removed as a link and nothing outside the tree
  // is entered.
  Result<fs::FileInfo> info = fs::Lstat(p);
  if (!info.ok())
    return info.error().kind == ErrorKind::kNotExist ? Status::Ok()
                                                     : Status(std::move(info).take_error());
  if (info->is_dir()) {
    VORLANE_TRY(entries, fs::ReadDir(p));
    for (const fs::FileInfo& e : entries)
      if (Status s = removeAll(path::Join(p, e.name)); !s.ok()) return s;
  }
  // Children are already gone at this point, so Remove deletes a directory that is empty.
  return fs::Remove(p);
}

}  // namespace vorlane::update
