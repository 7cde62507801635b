#pragma once
// Finding raw git operations in a shell command line: here-document bodies
// are dropped, the line is cut into simple commands much as a POSIX shell
// would, and every git invocation is tested against the blocked operations.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::guard {

/// The id of the first blocked git operation in `command` ("push",
/// "commit", "update-ref", "stash", "reset-hard", "clean-force",
/// "branch-create", "switch-c", "restore-path", "checkout-b",
/// "checkout-path", "worktree-add-b", "worktree-remove-force", "rm-force"),
/// or "" when none is blocked.
std::string MatchSubcommand(std::string_view command);

/// The rule a git subcommand with its arguments breaks, or "".
std::string applyGitBranchRule(std::string_view subcommand, const std::vector<std::string>& args);

/// `command` without the bodies of its here-documents (the lines that end
/// them stay); unchanged when it ends inside one.
std::string stripHeredocBodies(std::string_view command);

/// The delimiter of a here-document opened by `line` ("<<", an optional
/// "-", blanks, then the word with its quotation marks removed), or "".
std::string parseHeredocDelim(std::string_view line);

/// The simple commands of a line, cut at unquoted newlines, ";", "|",
/// "||", "&&" and lone "&" (not those of redirections such as 2>&1, &> or
/// |&). Quotation marks stay in the segments; a quoted newline becomes a
/// blank. Empty segments are kept.
std::vector<std::string> quoteAwareSplit(std::string_view line);

/// The words of one segment: split at unquoted Unicode white space, with
/// quotation marks removed ("" stands for an empty word).
std::vector<std::string> shellTokenize(std::string_view segment);

/// `words` without leading `env` (with its NAME=value words) and `command`
/// words.
std::vector<std::string> stripEnvCommandPrefix(std::vector<std::string> words);

}  // namespace vorlane::guard
