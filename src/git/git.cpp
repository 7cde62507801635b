/*
 * Runs git as a child process behind a fixed "git -C <dir>" prefix and turns the outcome into a
 * string result. Run builds the argument vector and process options, OutputOf maps a failed start,
 * a non-zero exit or a signal to an error, and Output chains the two.
 */
#include "git/git.h"

namespace vorlane::git {

Result<process::Output> Run(std::string_view dir, const std::vector<std::string>& args,
                            const Options& opts) {
  std::vector<std::string> argv;
  // Three extra slots hold "git", "-C" and the directory.
  argv.reserve(args.size() + 3);
  argv.emplace_back("git");
  argv.emplace_back("-C");
  argv.emplace_back(dir.empty() ? "." : std::string(dir));
  argv.insert(argv.end(), args.begin(), args.end());
  process::Options popts;
  if (opts.clear_git_env) popts.remove_env_prefixes = {"GIT_"};
  popts.timeout_ms = opts.timeout_ms;
  return process::Run(argv, popts);
}

Result<std::string> OutputOf(Result<process::Output> run, const std::vector<std::string>& args) {
  if (!run.ok()) return std::move(run).take_error();
  if (run->exit_code != 0) {
    std::string what = "git";
    if (!args.empty()) what += " " + args.front();
    std::string reason = run->signaled ? "signal: killed"
                                       : "exit status " + std::to_string(run->exit_code);
    return MakeError(what + ": " + reason);
  }
  return std::move(run->out);
}

Result<std::string> Output(std::string_view dir, const std::vector<std::string>& args,
                           const Options& opts) {
  return OutputOf(Run(dir, args, opts), args);
}

}  // namespace vorlane::git
