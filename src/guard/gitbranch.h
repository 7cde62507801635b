#pragma once
// The git-branch guard: a pre-tool-use hook that refuses raw git operations
// which would bypass the governed commands (push, commit, branch creation)
// or discard work in a work tree shared by several agents.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vorlane::guard {

/// The reason given for denying rule `rule_id` (see MatchSubcommand), or ""
/// for an unknown id.
std::string gitBranchDenyReason(std::string_view rule_id);

/// The reasons for payloads that cannot be used.
extern const std::string_view kReasonUnreadableInput;
extern const std::string_view kReasonCommandHasNUL;
extern const std::string_view kReasonExtractionFailed;

/// Looks up an environment variable ("" when unset).
using EnvLookup = std::function<std::string(const std::string&)>;

/// Runs the guard: drains `in_fd` (always first, also when `command` is
/// given), finds the project, takes the command (`command`, else the
/// payload, else VORLANE_GIT_COMMAND) and denies it when a git operation in
/// it is blocked. Returns 2 after writing the deny record on `out` and the
/// reason on `err`; 0 with nothing written otherwise (also outside a
/// project, where `vorlane.yaml` is in neither the working directory nor any
/// directory above it).
int RunGitBranch(int in_fd, std::chrono::milliseconds idle, const std::string& command,
                 const EnvLookup& env, std::ostream& out, std::ostream& err);

/// The nearest of `dir` and its ancestors holding an entry named
/// `vorlane.yaml`; false when none does.
bool FindProjectRoot(const std::string& dir, std::string* root);

/// The deny record for `reason`: one compact JSON line (no final newline)
/// in which only the quotation mark, the backslash and U+0000 to U+001F are
/// escaped.
std::string denyRecord(std::string_view reason);

/// Writes the deny record and a newline on `out`, then the reason and a
/// newline on `err`; returns 2. Write failures are ignored.
int denyOut(std::ostream& out, std::ostream& err, std::string_view reason);

}  // namespace vorlane::guard
