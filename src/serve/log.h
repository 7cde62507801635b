#pragma once
// The server's log: one line on standard error behind the local date and time.
#include <string>
#include <string_view>

namespace vorlane::serve {

/// `message` behind the run clock's local date and time
/// ("2026/01/05 10:00:00 "), with a newline.
std::string logLine(std::string_view message);

/// Writes logLine(message) on standard error in one write, so lines of
/// concurrent requests never interleave.
void Log(std::string_view message);

}  // namespace vorlane::serve
