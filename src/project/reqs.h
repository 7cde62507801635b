#pragma once
// Finding the REQ files of a project.
#include <string>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "project/readcache.h"

namespace vorlane::project {

/// The REQ files: the Markdown files of req_dir, of req_dir/<state> for the
/// six lifecycle states and, by_agent, of req_dir/<namespace> and
/// req_dir/<namespace>/<state> for every namespace of req_dir; each path
/// cleaned, kept once, sorted. No files when req_dir is empty. Fails only
/// through checkREQDirContained. Each folder is read at most once, and a
/// sub-folder only when its parent lists an entry of that name (or the
/// parent could not be listed).
Result<std::vector<std::string>> ResolveREQFiles(const config::ProjectConfig& cfg);

/// The REQ files as readDocs gives them.
using REQDocs = std::shared_ptr<const std::vector<Doc>>;

/// ResolveREQFiles with every file read: found and read once per run while
/// a ScopedReadCache lives, so the REQ rules walk one shared list.
Result<REQDocs> resolveREQDocs(const config::ProjectConfig& cfg);

}  // namespace vorlane::project
