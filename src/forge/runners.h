#pragma once
// The runners through which the governed git commands reach git and the
// forge's command-line client. Each command takes them as collaborators, so
// its logic runs in tests without either; these are the real ones. They run
// in the current directory with the environment we inherited (the user's
// GIT_* variables included: these commands act for the user). Their error
// texts are part of the contract: callers quote them, and
// isNotAncestorError recognises git's silent "no" by its tail.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::process {
struct Output;
}

namespace vorlane::forge {

/// What a capturing runner gives back: the output, and an error when the
/// child could not start or did not succeed.
struct ExecResult {
  std::string out;
  std::optional<Error> error;
  /// Standard output exactly as written, where the runner trims `out`
  /// (NUL-separated listings need it: a file name may begin with a blank).
  std::string raw;

  bool ok() const { return !error.has_value(); }
  /// The error's text ("" on success).
  std::string errorText() const { return error ? error->message : std::string(); }
  /// `raw` when the runner kept it, else `out`.
  const std::string& rawOut() const { return raw.empty() ? out : raw; }
};

/// Runs git with an argument list.
using GitExec = std::function<ExecResult(const std::vector<std::string>& args)>;

/// A finished child's failure: its trimmed stderr, or "<what> exited with N"
/// when it wrote none.
Error ExitFailure(const process::Output& out, std::string_view what);

/// `git remote get-url origin` through `git`, trimmed; "" on any failure.
std::string originURL(const GitExec& git);
/// Runs gh with an argument list, output untouched.
using GhExec = std::function<ExecResult(const std::vector<std::string>& args)>;
/// Runs a forge client on the terminal.
using ForgeCLIExec =
    std::function<Status(const std::string& exe, const std::vector<std::string>& args)>;
/// Runs a forge client with a text on its standard input.
using ForgeAPIExec = std::function<ExecResult(
    const std::string& exe, const std::vector<std::string>& args, const std::string& input)>;
/// Whether an executable can be run here.
using AvailFn = std::function<bool(const std::string& exe)>;

/// `git <args>`, both outputs captured. The output is standard output with
/// surrounding white space trimmed, on failure too. The error text is
/// git's trimmed standard error when not empty, else "git <args joined by
/// blanks> exited with <status>" (-1 for a signal), else the start failure.
ExecResult defaultGitExec(const std::vector<std::string>& args);

/// `gh <args>`, its standard error not shown; the output is standard output
/// as written. An error when gh cannot start ("exec: …") or does not exit
/// 0 ("exit status N", "signal: killed").
ExecResult defaultGhExec(const std::vector<std::string>& args);

/// `<exe> <args>` sharing our standard input, output and error (the client
/// may prompt and prints its own output). An error when it cannot start,
/// or "exit status N" / "signal: …" when it does not exit 0.
Status defaultExecForgeCLI(const std::string& exe, const std::vector<std::string>& args);

/// `<exe> <args>` with `input` on its standard input. The output is
/// standard output trimmed of white space, on failure too. The error text is
/// the trimmed standard error when not empty, else "<exe> <args joined by
/// blanks> exited with <status>" (-1 for a signal), else the start failure.
ExecResult defaultExecForgeAPI(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& input);

/// `git <args>` sharing our standard input, output and error, so that git's
/// messages reach the user unchanged. Git that exits non-zero ends the
/// command with git's own status (255 when a signal ended it) and prints
/// nothing more; git that cannot start is an ordinary error.
Status RunGitOnTerminal(const std::vector<std::string>& args);

}  // namespace vorlane::forge
