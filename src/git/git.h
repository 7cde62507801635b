#pragma once
// The one way the program runs git: `git -C <dir> <args…>`, found on PATH,
// standard input empty, both outputs captured. By default every GIT_*
// variable is removed from the child's environment, so that a hook's or a
// CI job's GIT_DIR, GIT_WORK_TREE or GIT_INDEX_FILE never redirects a read
// of the repository; the governed git commands, which act for the user,
// keep the environment they inherited.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process.h"

namespace vorlane::git {

/// How git is run.
struct Options {
  bool clear_git_env = true;  ///< drop every GIT_* variable from the child's environment
  int timeout_ms = 0;         ///< 0: no time limit; otherwise git is killed on expiry
};

/// Runs `git -C <dir> <args…>` ("." when `dir` is empty). A git that cannot
/// be started is an error; a non-zero exit is reported in the output.
Result<process::Output> Run(std::string_view dir, const std::vector<std::string>& args,
                            const Options& opts = {});

/// The standard output of a run that started and exited 0; any other
/// outcome is an error ("git <first arg>: exit status N", "…: signal: killed").
Result<std::string> OutputOf(Result<process::Output> run, const std::vector<std::string>& args);

/// Run, then OutputOf.
Result<std::string> Output(std::string_view dir, const std::vector<std::string>& args,
                           const Options& opts = {});

}  // namespace vorlane::git
