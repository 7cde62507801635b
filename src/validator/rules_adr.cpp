/*
 * Checks the configured ADR directories. Each adr_dirs entry must exist after path expansion. No
 * Markdown file under them may declare a status without an ADR file name.
 */
#include "validator/rules_adr.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/expand_path.h"
#include "project/adrs.h"
#include "project/docreaders.h"
#include "project/readcache.h"
#include "validator/checks.h"

namespace vorlane::validator {

FindingLists validateADRDirsExist(const config::ProjectConfig& cfg) {
  FindingLists out;
  for (const std::string& dir : cfg.ADRDirs) {
    auto info = fs::Stat(config::ExpandPath(dir));
    // Only a not-exist error is reported. An existing path of any kind, or a stat failing for
    // another reason, produces nothing.
    if (info.ok() || !info.error().Is(ErrorKind::kNotExist)) continue;
    std::string msg = "adr_dir " + text::Quote(dir) + " does not exist";
    (cfg.StrictCIPaths ? out.violations : out.warnings).push_back(std::move(msg));
  }
  return out;
}

std::vector<std::string> validateADRFilesWithoutPrefix(const config::ProjectConfig& cfg) {
  std::vector<std::string> msgs;
  for (const std::string& p : project::ADRDirsMarkdownFiles(cfg)) {
    std::string base = path::Base(p);
    // Files that already have an ADR name are not read here.
    if (project::isADRFileName(base)) continue;
    auto content = project::readRegularFileShared(p);
    // An unreadable file gives no message, nor does one whose resolved status is empty.
    if (content.ok() && !project::resolveAdrStatus(**content).empty())
      msgs.push_back("adr_file_without_prefix: " + text::Quote(base) +
                     " declares a status but is not counted as an ADR — rename it to "
                     "ADR-<...>.md if it is one");
  }
  return msgs;
}

}  // namespace vorlane::validator
