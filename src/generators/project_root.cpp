/*
 * Resolves the project root and supplies the guarded first and last steps that every new-document
 * writer repeats. adrGuardPaths picks the guard root for an ADR directory. PrepareDocumentDir and
 * WriteNewDocument each put a pathguard check before any change to the filesystem.
 */
#include "generators/project_root.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"

namespace vorlane::generators {


Result<std::string> projectRoot() {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("projectRoot", std::move(root).take_error());
  return root;
}

Result<ADRGuard> adrGuardPaths(const std::string& adrDir) {
  if (path::IsAbs(adrDir)) {
    const std::string d = path::Clean(adrDir);
    Result<std::string> root = projectRoot();
    // An absolute directory outside the project, or any absolute directory when the root is
    // unknown, becomes its own guard root.
    if (root.ok() && pathguard::Beneath(*root, d)) return ADRGuard{*root, d};
    return ADRGuard{d, d};
  }
  Result<std::string> root = projectRoot();
  if (!root.ok())
    return Wrap("resolving project root for adrDir " + text::Quote(adrDir),
                std::move(root).take_error());
  return ADRGuard{*root, path::Join(*root, adrDir)};
}

Status PrepareDocumentDir(const std::string& root, const std::string& checked,
                          const std::string& dir) {
  Status guarded = pathguard::RejectAndReport(root, checked);
  if (!guarded.ok()) return guarded;
  return fs::MkdirAll(dir, 0755);
}

Status WriteNewDocument(const std::string& root, const std::string& file, std::string_view text) {
  return pathguard::WriteInPlace(root, file, text, 0644, pathguard::WriteMode::kExclusive);
}

}  // namespace vorlane::generators
