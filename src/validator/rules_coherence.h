#pragma once
// The folder and file coherence checks (frontmatter presence, folder_status,
// filename_uniqueness, note_orphan; declared in checks.h) and the status
// words each lifecycle folder accepts.
#include <span>
#include <string_view>

namespace vorlane::validator {

/// The frontmatter status values accepted for a roadmap in the folder of
/// lifecycle `state` ("WIP", "wip", "In Progress" for wip; the state's name
/// capitalised and in lower case for the others); none for other names.
std::span<const std::string_view> folderStatusWords(std::string_view state);

/// True when `status` equals one of folderStatusWords(state) in any letter
/// case.
bool statusFitsFolder(std::string_view state, std::string_view status);

}  // namespace vorlane::validator
