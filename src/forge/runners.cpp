#include "forge/runners.h"

#include <iostream>

#include "base/process.h"
#include "base/text.h"

namespace vorlane::forge {

namespace {

// Our own buffered output goes out before a child writes to the same
// streams, so the two appear in the order they were produced.
void FlushOurs() {
  std::cout.flush();
  std::cerr.flush();
}

ExecResult Captured(const std::vector<std::string>& argv, const process::Options& opts) {
  ExecResult res;
  Result<process::Output> run = process::Run(argv, opts);
  if (!run.ok()) {
    res.error = std::move(run).take_error();
    return res;
  }
  res.out = text::TrimSpace(run->out);
  res.raw = std::move(run->out);
  if (run->exit_code != 0 || run->signaled) res.error = ExitFailure(*run, text::Join(argv, " "));
  return res;
}

std::vector<std::string> Argv(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(exe);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

ExecResult defaultGitExec(const std::vector<std::string>& args) {
  return Captured(Argv("git", args), {});
}

ExecResult defaultGhExec(const std::vector<std::string>& args) {
  ExecResult res;
  Result<process::Output> run = process::Run(Argv("gh", args));
  if (!run.ok()) {
    res.error = std::move(run).take_error();
    return res;
  }
  res.out = std::move(run->out);
  if (run->exit_code != 0 || run->signaled) res.error = MakeError(process::ExitText(*run));
  return res;
}

Status defaultExecForgeCLI(const std::string& exe, const std::vector<std::string>& args) {
  process::Options opts;
  opts.attach_terminal = true;
  FlushOurs();
  Result<process::Output> run = process::Run(Argv(exe, args), opts);
  if (!run.ok()) return std::move(run).take_error();
  if (run->exit_code != 0 || run->signaled) return MakeError(process::ExitText(*run));
  return Status::Ok();
}

ExecResult defaultExecForgeAPI(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& input) {
  process::Options opts;
  opts.stdin_data = input;
  return Captured(Argv(exe, args), opts);
}

Status RunGitOnTerminal(const std::vector<std::string>& args) {
  process::Options opts;
  opts.attach_terminal = true;
  FlushOurs();
  Result<process::Output> run = process::Run(Argv("git", args), opts);
  if (!run.ok()) return std::move(run).take_error();
  if (run->signaled) return ExitError(255);
  if (run->exit_code != 0) return ExitError(run->exit_code);
  return Status::Ok();
}

Error ExitFailure(const process::Output& out, std::string_view what) {
  std::string err = text::TrimSpace(out.err);
  if (!err.empty()) return MakeError(err);
  return MakeError(std::string(what) + " exited with " + std::to_string(out.exit_code));
}

std::string originURL(const GitExec& git) {
  ExecResult r = git({"remote", "get-url", "origin"});
  return r.ok() ? text::TrimSpace(r.out) : "";
}

}  // namespace vorlane::forge
