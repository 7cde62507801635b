#pragma once
// The one way the validator runs git: `git -C <dir> …`, with every GIT_
// variable removed from the child's environment so that a hook's or a CI
// job's GIT_DIR, GIT_WORK_TREE or GIT_INDEX_FILE never redirects it.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"

namespace vorlane::validator {

/// Runs `git -C <dir> <args…>` ("." when `dir` is empty), found on PATH, with
/// standard input empty and both outputs captured. A git that cannot be
/// started is an error; a non-zero exit is reported in the output.
Result<process::Output> gitCommand(std::string_view dir, const std::vector<std::string>& args);

/// The standard output of gitCommand when git started and exited 0; any
/// other outcome is an error ("git <first arg>: exit status N").
Result<std::string> gitOutput(std::string_view dir, const std::vector<std::string>& args);

/// True when `git -C <dir> rev-parse --is-inside-work-tree` succeeds and
/// prints exactly "true" (white space trimmed).
bool isGitWorktree(std::string_view dir);

}  // namespace vorlane::validator
