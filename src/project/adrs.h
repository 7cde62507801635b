#pragma once
// Finding the ADR files of a project.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::project {

/// True when `name` upper-cased starts with "ADR-" and `name` ends with
/// ".md" (lower case): adr-x.md is one, ADR-x.MD is not.
bool isADRFileName(std::string_view name);

/// The Markdown files (names ending ".md") under the configured directory
/// `dir` (expanded with ExpandPath), depth first in name order, links to
/// folders not followed: regular files or symbolic links to one. A `dir`
/// that is itself such a file yields it. Errors are ignored.
std::vector<std::string> WalkMarkdownFiles(const std::string& dir);

/// The Markdown files under every `adr_dirs` entry in configured order,
/// each file once (by absolute path), as WalkMarkdownFiles gives them.
std::vector<std::string> ADRDirsMarkdownFiles(const config::ProjectConfig& cfg);

/// The ADR files under the configured directory `dir` (expanded with
/// ExpandPath), depth first in name order, links to folders not followed:
/// entries with an ADR file name that are regular files or symbolic links
/// to one. A `dir` that is itself such a file yields it. Errors are
/// ignored (a missing folder yields nothing).
std::vector<std::string> WalkADRFilePaths(const std::string& dir);

/// The ADR files of every `adr_dirs` entry in configured order, each file
/// once (by absolute path), as the walk gives them.
std::vector<std::string> ResolveADRFiles(const config::ProjectConfig& cfg);

/// Finds ADR files by name in `dirs` (each expanded, in order). The folders
/// are walked once, on the first lookup, so a rule that looks up every
/// reference stays linear. Use one finder per check; it does not see files
/// created after that first lookup.
class ADRFinder {
 public:
  explicit ADRFinder(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}
  /// The path of the first entry that is not a folder and whose base name
  /// is exactly `name`; "" when none.
  std::string Find(std::string_view name);

 private:
  std::vector<std::string> dirs_;
  bool indexed_ = false;
  std::map<std::string, std::string, std::less<>> first_by_name_;
};

}  // namespace vorlane::project
