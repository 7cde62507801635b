#include "validator/git_exec.h"

#include <any>

#include "base/text.h"
#include "project/readcache.h"

namespace vorlane::validator {

Result<process::Output> gitCommand(std::string_view dir, const std::vector<std::string>& args) {
  // Several checks of a run ask git the same question; the run changes
  // nothing, so the answer stands for the whole run.
  std::string key = "git";
  key.append(1, '\0').append(dir);
  for (const std::string& arg : args) key.append(1, '\0').append(arg);
  std::any* memo = project::runMemo(key);
  if (memo == nullptr) return git::Run(dir, args);
  if (!memo->has_value()) *memo = git::Run(dir, args);
  return std::any_cast<const Result<process::Output>&>(*memo);
}

Result<std::string> gitOutput(std::string_view dir, const std::vector<std::string>& args) {
  return git::OutputOf(gitCommand(dir, args), args);
}

bool isGitWorktree(std::string_view dir) {
  auto out = gitOutput(dir, {"rev-parse", "--is-inside-work-tree"});
  return out.ok() && text::TrimSpace(*out) == "true";
}

}  // namespace vorlane::validator
