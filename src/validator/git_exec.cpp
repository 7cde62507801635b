#include "validator/git_exec.h"

#include <any>

#include "base/text.h"
#include "validator/regularfile.h"

namespace vorlane::validator {

namespace {

Result<process::Output> runGit(std::string_view dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 3);
  argv.emplace_back("git");
  argv.emplace_back("-C");
  argv.emplace_back(dir.empty() ? "." : std::string(dir));
  argv.insert(argv.end(), args.begin(), args.end());
  process::Options opts;
  opts.remove_env_prefixes = {"GIT_"};
  return process::Run(argv, opts);
}

}  // namespace

Result<process::Output> gitCommand(std::string_view dir, const std::vector<std::string>& args) {
  // Several checks of a run ask git the same question; the run changes
  // nothing, so the answer stands for the whole run.
  std::string key = "git";
  key.append(1, '\0').append(dir);
  for (const std::string& arg : args) key.append(1, '\0').append(arg);
  std::any* memo = runMemo(key);
  if (memo == nullptr) return runGit(dir, args);
  if (!memo->has_value()) *memo = runGit(dir, args);
  return std::any_cast<const Result<process::Output>&>(*memo);
}

Result<std::string> gitOutput(std::string_view dir, const std::vector<std::string>& args) {
  auto out = gitCommand(dir, args);
  if (!out.ok()) return std::move(out).take_error();
  if (out->exit_code != 0) {
    std::string what = "git";
    if (!args.empty()) what += " " + args.front();
    std::string reason = out->signaled ? "signal: killed"
                                       : "exit status " + std::to_string(out->exit_code);
    return MakeError(what + ": " + reason);
  }
  return std::move(out->out);
}

bool isGitWorktree(std::string_view dir) {
  auto out = gitOutput(dir, {"rev-parse", "--is-inside-work-tree"});
  return out.ok() && text::TrimSpace(*out) == "true";
}

}  // namespace vorlane::validator
