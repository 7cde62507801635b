#pragma once
// How the validator asks git: through the program's git runner (GIT_*
// variables removed), each question answered once per validation run.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"
#include "git/git.h"

namespace vorlane::validator {

/// git::Run(dir, args), remembered for the rest of the run while a
/// ScopedReadCache lives.
Result<process::Output> gitCommand(std::string_view dir, const std::vector<std::string>& args);

/// git::OutputOf(gitCommand(dir, args)).
Result<std::string> gitOutput(std::string_view dir, const std::vector<std::string>& args);

/// True when `git -C <dir> rev-parse --is-inside-work-tree` succeeds and
/// prints exactly "true" (white space trimmed).
bool isGitWorktree(std::string_view dir);

}  // namespace vorlane::validator
