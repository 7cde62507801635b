#pragma once
// The guard commands the hook writers put into hook files and the older
// forms they rewrite, all from the hook contract's command forms.
#include <string>

namespace vorlane::harness {

/// The current two-shell command of `vorlane guard credential`.
const std::string& credentialCommand();
/// The current two-shell command of `vorlane guard git-branch`.
const std::string& gitBranchCommand();
/// "vorlane guard credential || exit 2", for harnesses with POSIX shells only.
const std::string& credentialPosixCommand();
/// "vorlane guard git-branch || exit 2".
const std::string& gitBranchPosixCommand();
/// The older inline and fail-closed credential commands.
const std::string& credentialInlineCommand();
const std::string& credentialFailClosedCommand();
/// The older inline and fail-closed git-branch commands.
const std::string& gitBranchInlineCommand();
const std::string& gitBranchFailClosedCommand();

}  // namespace vorlane::harness
