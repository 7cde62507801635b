#pragma once
// What `ship` and `push` share around the push itself: the title and body
// of the request `ship` opens, origin's default branch, the squash-merge
// advisory about other remote branches whose work has not reached
// origin/main, and the error of a failed push.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "forge/runners.h"

namespace vorlane::gitflow {

/// `text` up to its first "\n".
std::string firstLine(std::string_view text);

/// The branch `refs/remotes/origin/HEAD` points at; "main" when it is unset
/// or points elsewhere.
std::string defaultBaseBranch(const forge::GitExec& git);

/// The messages of the commits of `base..HEAD` (merges left out), newest
/// first, each without leading and trailing newlines; empty when git fails.
std::vector<std::string> gitCommitsSince(const std::string& base, const forge::GitExec& git);

/// The request body: a short text for fewer than two commits, else the
/// subjects, the bodies under "Detalhes", and the branch.
std::string buildPRBody(std::string_view branch, const std::vector<std::string>& messages);

/// Warns about each branch of origin not merged into origin/main whose work
/// is still pending there, by the pull-request signal or the content
/// heuristic; the branch being pushed is skipped. Never fails.
void detectPendingSquashMerges(const std::string& current, const forge::GitExec& git,
                               const forge::GhExec* gh, std::ostream& out);

/// "git push failed: <error>", followed by a newline and git's output when
/// it printed any.
Error pushFailure(std::string_view output, Error error);

}  // namespace vorlane::gitflow
