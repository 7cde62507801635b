#include "validator/rules_files.h"

#include "base/path.h"
#include "validator/locators.h"
#include "validator/regularfile.h"

namespace vorlane::validator {

Result<std::vector<std::string>> globMDFiles(const std::string& dir) {
  // Quoting keeps a folder named like "docs/[x" from being read as a
  // pattern: unquoted it would be malformed, or match other folders.
  return path::Glob(path::Join(path::QuoteMeta(dir), "*.md"));
}

void forEachStateEntry(
    std::string_view rule, std::string_view state, const config::ProjectConfig& cfg,
    Findings& findings,
    const std::function<void(const std::string& name, const std::string& text)>& visit) {
  for (const std::string& dir : resolveStateDirs(state, cfg)) {
    for (const std::string& name : listDirForRule(rule, dir, findings)) {
      std::optional<std::string> text = readFileForRule(rule, path::Join(dir, name), findings);
      if (text) visit(name, *text);
    }
  }
}

}  // namespace vorlane::validator
