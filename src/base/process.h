#pragma once
// Running child processes: capture, environment control, time limits.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vorlane::process {

/// How a child is started.
struct Options {
  std::string dir;  ///< working directory; empty = inherit ours
  /// Every variable whose name starts with one of these is dropped
  /// ("GIT_" drops every GIT_* variable).
  std::vector<std::string> remove_env_prefixes;
  /// Variables set (or replaced) after the removal, in this order.
  std::vector<std::pair<std::string, std::string>> set_env;
  /// When set, the child's whole environment, as NAME=value entries in
  /// this order; the removal and set_env lists above are then not applied.
  std::optional<std::vector<std::string>> env;
  std::optional<std::string> stdin_data;  ///< none = /dev/null
  /// With stdin_data: keep the writing end of standard input open after the
  /// data is written, until the child has exited, as a writer that never
  /// closes would (the child never sees end of input).
  bool hold_stdin_open = false;
  int timeout_ms = 0;  ///< 0 = none; on expiry the child's process group is killed
  bool inherit_stdout = false;  ///< stream to our stdout instead of capturing
  bool inherit_stderr = false;  ///< stream to our stderr instead of capturing
  /// Send both output streams to /dev/null: only the exit status matters,
  /// and a background process left holding the output open cannot keep
  /// the caller waiting once the child itself has exited.
  bool discard_output = false;
  /// Capture standard error in the same pipe as standard output, so
  /// `Output::out` holds both interleaved as the child wrote them and
  /// `Output::err` stays empty.
  bool combine_output = false;
  /// Share our standard input, output and error with the child (a client
  /// that may prompt, or whose messages the user must see unchanged). While
  /// it runs we ignore the terminal's interrupt and quit keys, as system()
  /// does, so that they reach the child alone and we report how it ended.
  /// Overrides stdin_data and the output settings; no time limit applies.
  bool attach_terminal = false;
};

/// How a child ended and what it printed.
struct Output {
  int exit_code = -1;      ///< exit status, -1 when killed by a signal
  bool signaled = false;   ///< ended by a signal
  int term_signal = 0;     ///< the signal that ended it, when signaled
  bool timed_out = false;  ///< killed because the time limit passed
  std::string out;
  std::string err;
};

/// Runs `argv` and waits for it. argv[0] without '/' is found with
/// LookPath. A child that cannot be started is an error (kNotFound for a
/// missing or non-executable program, text
/// `exec: "name": executable file not found in $PATH`); a non-zero exit is
/// not an error but reported in Output. With a time limit the child leads
/// its own process group (killed whole on expiry); without one it stays in
/// ours, so a terminal interrupt reaches it too. Standard input is
/// `stdin_data` or /dev/null, never ours.
Result<Output> Run(const std::vector<std::string>& argv, const Options& opts = {});

/// The executable named `name`: a name with '/' is checked as it stands,
/// otherwise the absolute entries of PATH are searched in order (empty and
/// relative entries are skipped, so the current directory is never
/// searched). Must be an executable regular file; fails with kNotFound.
Result<std::string> LookPath(std::string_view name);

/// How a child that did not exit 0 ended, as Go's exec package words it:
/// "exit status N", or "signal: " and the signal's name in lower case
/// ("signal: killed").
std::string ExitText(const Output& out);

/// True when `fd` refers to a terminal.
bool IsTerminal(int fd);

}  // namespace vorlane::process
