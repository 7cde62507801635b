#pragma once
// The outside values the guards consult, kept in one place so tests can
// stand in for them.
#include <string>

namespace vorlane::guard {

/// The operating system the program runs on, as the platform names it
/// ("linux", "darwin", "windows", ...). On "windows" the credential guard
/// reads POSIX drive paths (/c/x, /cygdrive/c/x) of non-PowerShell tools as
/// drive-letter paths.
extern std::string hostOS;

}  // namespace vorlane::guard
