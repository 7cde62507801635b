#include "validator/rules_files.h"

#include "base/path.h"
#include "project/locators.h"
#include "project/readcache.h"
#include "validator/inspect.h"

namespace vorlane::validator {

Result<std::vector<std::string>> globMDFiles(const std::string& dir) {
  // The folder is taken literally (a name like "docs/[x" is no pattern); only
  // the entry names are matched, as a glob of "<dir>/*.md" would.
  std::vector<std::string> files;
  auto entries = project::readDirTypes(dir);
  if (!entries.ok()) return files;
  // An entry name holds no "/", so matching "*.md" is ending with ".md".
  for (const fs::FileInfo& e : *entries)
    if (std::string_view(e.name).ends_with(".md")) files.push_back(path::Join(dir, e.name));
  return files;
}

void forEachStateEntry(
    std::string_view rule, std::string_view state, const config::ProjectConfig& cfg,
    Findings& findings,
    const std::function<void(const std::string& name, const std::string& text)>& visit) {
  for (const std::string& dir : project::resolveStateDirs(state, cfg)) {
    auto folder = project::readFolder(dir);
    if (!folder.ok()) {
      if (!folder.error().Is(ErrorKind::kNotExist))
        findings.push_back(couldNotInspect(rule, dir, folder.error()));
      continue;
    }
    for (const project::FolderEntry& entry : **folder) {
      if (entry.info.is_dir()) continue;
      if (const std::string* text = entryTextForRule(rule, entry, findings))
        visit(entry.info.name, *text);
    }
  }
}

}  // namespace vorlane::validator
