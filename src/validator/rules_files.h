#pragma once
// Folder walks that several document rules share: the Markdown entries of
// one folder, and every entry of the roadmap folders of one lifecycle state.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// The paths (folder joined with name, cleaned) of the entries of `dir`
/// whose names match "*.md": of any kind, hidden names and folders so named
/// included, in name order. `dir` is taken literally even when it holds
/// pattern characters such as "[". A folder that is missing or cannot be
/// read gives no paths.
Result<std::vector<std::string>> globMDFiles(const std::string& dir);

/// Calls `visit(name, text)` for every non-directory entry, of any name,
/// of every folder of `state` (resolveStateDirs), folder by folder, in name
/// order. A missing folder is skipped; a folder that cannot be listed and a
/// file that cannot be read add "<rule>: could not inspect …" to `findings`
/// and are skipped.
void forEachStateEntry(
    std::string_view rule, std::string_view state, const config::ProjectConfig& cfg,
    Findings& findings,
    const std::function<void(const std::string& name, const std::string& text)>& visit);

}  // namespace vorlane::validator
