#pragma once
// The installed guard scripts compared with their templates, and the
// credential guard's mode compared with the one committed at HEAD.
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::validator {

/// The credential guard's mode found by a line scan of a vorlane.yaml text:
/// the first line beginning with "credential_guard:" and, in it or the five
/// lines after it, the first line that holds "mode:" once trimmed; its value
/// without a "mode:" prefix, a trailing "#" comment and surrounding quotes.
/// Nothing when either line is missing.
std::optional<std::string> extractCredentialGuardMode(std::string_view yaml);

/// The text of vorlane.yaml at the HEAD commit of the working directory's
/// repository; nothing outside a work tree, without a commit, or when HEAD
/// has no such file.
std::optional<std::string> headVorlaneYAML();

}  // namespace vorlane::validator
