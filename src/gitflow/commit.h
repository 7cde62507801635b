#pragma once
// `commit -m`: git commit of what is staged, refused before it happens on
// the default branch, and on feat/fix/refactor branches unless a roadmap
// governs the branch. `commit --suggest` prints a Conventional Commits
// skeleton from the staged file list instead.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "validator/branch_links.h"

namespace vorlane::gitflow {

/// The collaborators of `commit`.
struct CommitDeps {
  std::function<Result<config::ProjectConfig>()> loadConfig;
  std::function<Result<std::string>()> currentBranch;
  /// Which roadmap governs the branch (optional: none found without it).
  std::function<validator::BranchRoadmapResolution(const std::string& branch,
                                                   const config::ProjectConfig&)>
      resolveRoadmap;
  std::function<Status(const std::string& message)> commit;
  /// `git diff --cached --name-status`, trimmed.
  std::function<Result<std::string>()> stagedNameStatus;
  std::ostream* out = nullptr;
};

/// The governance checks, then the commit of `message` (as given).
Status runCommit(const std::string& message, const CommitDeps& deps);

/// The heuristic message skeleton from the staged files, without a final
/// newline.
Result<std::string> buildSuggestedMessage(const CommitDeps& deps);

/// One entry of `git diff --cached --name-status`.
struct StagedFile {
  std::string status;  ///< A, M, D, R100, …
  std::string path;    ///< for renames and copies: old TAB new
};

/// The entries of a name-status listing: lines with a TAB, split at the
/// first one; blank lines and lines without a TAB skipped.
std::vector<StagedFile> parseStagedNameStatus(std::string_view text);

/// "test" when every path is a test file, "docs" when every path is under
/// docs/ or vault/ or ends in .md, "feat" when a command file was added,
/// "fix" otherwise.
std::string suggestedCommitType(const std::vector<StagedFile>& files);

/// True for a base name ending in _test.go, .test.js or _test.py, or
/// test_*.py.
bool isTestFile(std::string_view path);

/// The real collaborators.
CommitDeps defaultCommitDeps(std::ostream& out);

/// `git rev-parse --abbrev-ref HEAD`, else `git symbolic-ref --short HEAD`
/// (a branch without commits yet), else the first error.
Result<std::string> defaultCurrentBranch();

}  // namespace vorlane::gitflow
