#pragma once
// The two rules about the ADR directories themselves: adr_dir_exists and
// adr_file_without_prefix.
#include <string>
#include <vector>

#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// Rule adr_dir_exists: "adr_dir <%q entry> does not exist" for each
/// `adr_dirs` entry whose expanded path does not exist; violations when
/// strict_ci_paths is set, warnings otherwise.
FindingLists validateADRDirsExist(const config::ProjectConfig& cfg);

/// Rule adr_file_without_prefix over `cfg`: one message per readable
/// Markdown file under the ADR directories that declares a status but has
/// no ADR file name, each file once, in walk order. Never fails.
std::vector<std::string> validateADRFilesWithoutPrefix(const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
