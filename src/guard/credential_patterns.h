#pragma once
// The texts the credential guard looks for, as linear scanners. Each one
// finds exactly what its regular expression (given beside it, RE2 syntax,
// leftmost-first) finds, without compiling anything at start-up; the unit
// tests hold them to the expressions.
#include <string_view>
#include <vector>

namespace vorlane::guard {

/// eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+ occurs in `s`.
bool hasJWT(std::string_view s);

/// AKIA[0-9A-Z]{16} occurs in `s`.
bool hasAWSAccessKey(std::string_view s);

/// Every match of [0-9]?>>?[ \t]*[^ \t\r\n|&;,]+ in `s`, left to right,
/// not overlapping: output redirections with their targets.
std::vector<std::string_view> redirectMatches(std::string_view s);

/// `m` without a leading ^[0-9]?>>?[ \t]* (the redirection operator).
std::string_view stripRedirectPrefix(std::string_view m);

/// When `s` matches ^\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?$ (one shell
/// variable), its name; otherwise false.
bool shellVariableName(std::string_view s, std::string_view* name);

/// The captured values of every match of "command"[ \t]*:[ \t]*"([^"]*)"
/// in `s`, left to right (empty ones included).
std::vector<std::string_view> nestedCommandValues(std::string_view s);

/// When `p` matches ^/cygdrive/([a-zA-Z])(/.*)?$ or else
/// ^/([a-zA-Z])(/.*)?$ (a POSIX form of a Windows drive path), its drive
/// letter and the rest after it ("" or starting with "/").
bool posixDrivePath(std::string_view p, char* letter, std::string_view* rest);

}  // namespace vorlane::guard
