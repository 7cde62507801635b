#pragma once
// The terminal a form is drawn on, behind one narrow interface that tests
// replace with a script.
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::forms {

/// The size of a terminal in character cells; 0 where unknown.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

/// Where a form reads keys from and draws itself.
struct Terminal {
  /// Waits up to `timeout_ms` (negative: without limit) for input and returns
  /// the bytes that arrived, "" when the time ran out. Fails when the input
  /// ends or cannot be read.
  std::function<Result<std::string>(int timeout_ms)> read;
  /// Draws `bytes` (text and ANSI control sequences).
  std::function<void(std::string_view bytes)> write;
  /// The current size (asked before every drawing, so resizing is followed).
  std::function<TerminalSize()> size;
};

/// Puts the terminal on standard input into raw mode (no echo, no line
/// editing, no signals from keys), draws on /dev/tty (or on standard error
/// when /dev/tty cannot be opened and standard error is a terminal), runs
/// `body` with it and restores the terminal's mode afterwards, also when the
/// process is ended meanwhile by SIGINT, SIGTERM, SIGHUP or SIGQUIT. Fails
/// without calling `body` when standard input is not a terminal or there is
/// nowhere to draw. Never writes to standard output.
Status WithTerminal(const std::function<Status(Terminal&)>& body);

}  // namespace vorlane::forms
