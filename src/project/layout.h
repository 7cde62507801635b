#pragma once
// The names of the files and folders a governed project holds, besides the
// configured document folders: each spelled once, here.
#include <string_view>

#include "config/config.h"

namespace vorlane::project {

/// The project configuration, in the project root.
inline constexpr std::string_view kConfigFile = config::kConfigFileName;
/// The validation baseline, in the project root.
inline constexpr std::string_view kBaselineFile = ".vorlane-baseline.json";
/// The branch → roadmap links, in the roadmap folder.
inline constexpr std::string_view kBranchLinksFile = ".vorlane-branch-links.json";
/// The transition log, in the roadmap folder and in the REQ folder.
inline constexpr std::string_view kTransitionLogFile = ".vorlane-log";
/// The knowledge vault and its index.
inline constexpr std::string_view kNotesDir = "vault/notes";
inline constexpr std::string_view kNotesIndex = "vault/notes/index.md";

}  // namespace vorlane::project
