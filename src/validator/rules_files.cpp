#include "validator/rules_files.h"

#include "base/path.h"
#include "validator/locators.h"
#include "validator/regularfile.h"

namespace vorlane::validator {

Result<std::vector<std::string>> globMDFiles(const std::string& dir) {
  // The folder is taken literally (a name like "docs/[x" is no pattern); only
  // the entry names are matched, as a glob of "<dir>/*.md" would.
  std::vector<std::string> files;
  auto entries = readDirEntries(dir);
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
  for (const std::string& dir : resolveStateDirs(state, cfg)) {
    for (const std::string& name : listDirForRule(rule, dir, findings)) {
      SharedText text = readSharedForRule(rule, path::Join(dir, name), findings);
      if (text) visit(name, *text);
    }
  }
}

}  // namespace vorlane::validator
