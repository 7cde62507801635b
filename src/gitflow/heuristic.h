#pragma once
// The content heuristic: whether a branch's work already reached
// origin/main, decided by the files it touched rather than by ancestry,
// since squash merges leave no ancestry behind. It errs on the safe side: a
// stale origin/main can only make a branch look pending, and a branch whose
// remaining differences are documentation or configuration is left for a
// human to confirm.
#include <string>
#include <string_view>
#include <vector>

#include "forge/runners.h"
#include "gitflow/decision.h"

namespace vorlane::gitflow {

/// Decides `branch` (any ref git accepts) against origin/main:
/// no_merge_base, eval_error, no_own_work, content_identical,
/// review_doc_config or pending_work.
BranchDecision evaluateBranchIntegration(const std::string& branch, const forge::GitExec& git);

/// True for documentation paths: under docs/ or vault/, or ending in .md.
bool isDocPath(std::string_view path);

/// `text` split into lines, each trimmed, empty ones dropped.
std::vector<std::string> splitNonEmptyLines(std::string_view text);

/// True for documentation and configuration paths: under docs/ or vault/,
/// ending in .md, .yaml, .yml, .json, .toml, .ini or .cfg, or named
/// .gitignore, .gitattributes, .editorconfig, vorlane.yaml or LICENSE.
bool isDocOrConfigPath(std::string_view path);

/// `text` split at NUL bytes, empty pieces dropped, sorted by bytes.
std::vector<std::string> splitNulPaths(std::string_view text);

}  // namespace vorlane::gitflow
