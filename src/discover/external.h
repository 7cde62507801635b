#pragma once
// The installers discovery starts (npm, npx, lefthook): found on PATH, run
// with an argument list (no shell) in the project directory, their output
// captured and a time limit on each. VORLANE_DISABLE_EXTERNAL_COMMANDS=1
// turns all of it off: nothing is found and nothing starts.
#include <chrono>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::discover {

/// How long one installer may run before it is killed.
inline constexpr std::chrono::milliseconds kExternalCommandLimit{30000};

/// True when VORLANE_DISABLE_EXTERNAL_COMMANDS is exactly "1". Whether an
/// installer is on PATH is forge::defaultAvailFn's answer, which honours
/// the same switch.
bool externalCommandsDisabled();

/// What a run printed (standard output and error interleaved) and how it
/// failed: the runner's error for a program that cannot start, "exit status
/// N" or "signal: …" for a failed exit, "<program> timed out after <limit>"
/// when it was killed at the limit.
struct ExternalRun {
  std::string output;
  Status status;
};

/// Runs `program` with `args` in `dir` with the inherited environment, for
/// at most `limit`. With external commands disabled: empty output, success,
/// nothing started.
ExternalRun runExternalCommand(const std::string& dir, const std::string& program,
                               const std::vector<std::string>& args,
                               std::chrono::milliseconds limit = kExternalCommandLimit);

}  // namespace vorlane::discover
