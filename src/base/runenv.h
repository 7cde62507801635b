#pragma once
// The run's outside inputs: the clock, the working directory, the home
// directory, whether standard input is a terminal, and the host system. Every
// component asks these values, never the system directly, so a test replaces
// one value and the whole program sees the replacement.
#include <chrono>
#include <functional>
#include <string>

#include "base/error.h"

namespace vorlane::runenv {

/// The current time (the system clock unless replaced).
extern std::function<std::chrono::system_clock::time_point()> now;

/// The current working directory (fs::Getwd unless replaced).
extern std::function<Result<std::string>()> getwd;

/// The user's home directory: HOME when set and not empty, otherwise the
/// account database entry of the current user (its error is passed on).
extern std::function<Result<std::string>()> homeDir;

/// HOME alone: "$HOME is not defined" when it is unset or empty. For the
/// checks that must not fall back to the account database.
Result<std::string> UserHomeDir();

/// True when standard input is a terminal (isatty unless replaced).
extern std::function<bool()> stdinIsTerminal;

/// The operating system the program believes it runs on ("linux",
/// "darwin", "windows"); the Windows-only checks and path forms follow it.
extern std::string hostOS;

}  // namespace vorlane::runenv
