#pragma once
// Finding the ADR files of a project, and the two rules about the ADR
// directories themselves: adr_dir_exists and adr_file_without_prefix.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// True when `name` upper-cased starts with "ADR-" and `name` ends with
/// ".md" (lower case): adr-x.md is one, ADR-x.MD is not.
bool isADRFileName(std::string_view name);

/// The ADR files under the configured directory `dir` (expanded with
/// ExpandPath), depth first in name order, links to folders not followed:
/// entries with an ADR file name that are regular files or symbolic links
/// to one. A `dir` that is itself such a file yields it. Errors are
/// ignored (a missing folder yields nothing).
std::vector<std::string> WalkADRFilePaths(const std::string& dir);

/// The ADR files of every `adr_dirs` entry in configured order, each file
/// once (by absolute path), as the walk gives them.
std::vector<std::string> ResolveADRFiles(const config::ProjectConfig& cfg);

/// The path of the first entry that is not a folder and whose base name is
/// exactly `name`, walking `dirs` (each expanded) in order; "" when none.
std::string findADRFile(std::string_view name, const std::vector<std::string>& dirs);

/// `findADRFile` for many names: the folders are walked once, on the first
/// lookup, so a rule that looks up every reference stays linear. Use one
/// finder per check; it does not see files created after that first lookup.
class ADRFinder {
 public:
  explicit ADRFinder(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}
  /// The same answer as findADRFile(name, dirs).
  std::string Find(std::string_view name);

 private:
  std::vector<std::string> dirs_;
  bool indexed_ = false;
  std::map<std::string, std::string, std::less<>> first_by_name_;
};

/// Rule adr_dir_exists: "adr_dir <%q entry> does not exist" for each
/// `adr_dirs` entry whose expanded path does not exist; violations when
/// strict_ci_paths is set, warnings otherwise.
FindingLists validateADRDirsExist(const config::ProjectConfig& cfg);

/// Rule adr_file_without_prefix over `cfg`: one message per readable
/// Markdown file under the ADR directories that declares a status but has
/// no ADR file name, each file once, in walk order. Never fails.
std::vector<std::string> validateADRFilesWithoutPrefix(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
