/*
 * Helpers that ship and push call around the push: they read origin's default branch and the
 * commit messages since it, shape the request body, scan origin's unmerged branches for pending
 * squash-merge work, and wrap push errors. Every git call goes through the injected GitExec. A
 * failing call yields a fallback value or an empty result rather than an error.
 */
#include "gitflow/request.h"

#include "base/text.h"
#include "gitflow/heuristic.h"
#include "gitflow/prsignal.h"

namespace vorlane::gitflow {

std::string firstLine(std::string_view text) {
  // With no newline, find returns npos, and substr then keeps the whole text.
  return std::string(text.substr(0, text.find('\n')));
}

std::string defaultBaseBranch(const forge::GitExec& git) {
  static constexpr std::string_view kPrefix = "refs/remotes/origin/";
  forge::ExecResult r = git({"symbolic-ref", "refs/remotes/origin/HEAD"});
  // The size check sends a bare "refs/remotes/origin/" to the "main" fallback, so the result is
  // never an empty branch name.
  if (r.ok() && r.out.starts_with(kPrefix) && r.out.size() > kPrefix.size())
    return r.out.substr(kPrefix.size());
  return "main";
}

std::vector<std::string> gitCommitsSince(const std::string& base, const forge::GitExec& git) {
  // Each message ends with the 0x1e record separator, so bodies with blank lines split cleanly:
  // "a\n\nb\n\x1e\nc\n\x1e" gives "a\n\nb" and "c". Only newlines are trimmed, so leading spaces
  // in a message stay.
  forge::ExecResult r = git({"log", base + "..HEAD", "--no-merges", "--format=%B\x1e"});
  std::vector<std::string> messages;
  if (!r.ok() || text::TrimSpace(r.out).empty()) return messages;
  for (const std::string& piece : text::Split(r.out, "\x1e")) {
    std::string m = text::Trim(piece, "\n");
    if (!text::TrimSpace(m).empty()) messages.push_back(std::move(m));
  }
  return messages;
}

std::string buildPRBody(std::string_view branch, const std::vector<std::string>& messages) {
  // No messages or one message give the short form, with no commit list.
  if (messages.size() < 2) return "Branch: " + std::string(branch) + "\n\nCreated by vorlane ship.";
  std::vector<std::string> subjects, details;
  for (const std::string& m : messages) {
    size_t nl = m.find('\n');
    std::string subject = text::TrimSpace(m.substr(0, nl));
    // A message with a blank subject is dropped whole, its body included.
    if (subject.empty()) continue;
    subjects.push_back(subject);
    if (nl != std::string::npos) {
      std::string rest = text::TrimSpace(m.substr(nl + 1));
      if (!rest.empty()) details.push_back("**" + subject + "**\n\n" + rest);
    }
  }
  std::string body = "## Commits\n\n";
  for (const std::string& s : subjects) body += "- " + s + "\n";
  if (!details.empty()) body += "\n## Detalhes\n\n" + text::Join(details, "\n\n") + "\n";
  body += "\n---\nBranch: " + std::string(branch) + "\n";
  return body;
}

void detectPendingSquashMerges(const std::string& current, const forge::GitExec& git,
                               const forge::GhExec* gh, std::ostream& out) {
  forge::ExecResult listed = git({"branch", "-r", "--no-merged", std::string(kPruneBase)});
  if (!listed.ok() || text::TrimSpace(listed.out).empty()) return;
  // The request query runs once, before the loop, and its snapshot serves every branch.
  PRQuery prs = queryForgePRs(git, gh);
  for (const std::string& line : splitNonEmptyLines(listed.out)) {
    std::string ref = line.substr(0, line.find(" -> "));
    // The ref is cut before " -> ", so the symbolic origin/HEAD entry is skipped.
    if (size_t slash = ref.find('/'); slash != std::string::npos && ref.substr(slash + 1) == "HEAD")
      continue;
    if (!line.starts_with("origin/")) continue;
    const std::string branch = line.substr(7);
    // The branch being pushed is skipped before any git call is made for it.
    if (branch == current) continue;
    BranchDecision d = evaluateBranchWithForge(line, branch, "origin/" + branch, prs.snapshot, git);
    if (d.code == "pending_work" || d.code == "commits_after_merged_pr" ||
        d.code == "diverged_from_merged_pr")
      out << "Warning: branch " << text::Quote(branch)
          << " appears to have unmerged changes vs origin/main.\n";
  }
}

Error pushFailure(std::string_view output, Error error) {
  std::string trimmed = text::TrimSpace(output);
  std::string message = "git push failed: " + error.message;
  if (!trimmed.empty()) message += "\n" + trimmed;
  // WrapError keeps the original error underneath, so its kind survives; the tests check
  // kPermission.
  return WrapError(std::move(message), std::move(error));
}

}  // namespace vorlane::gitflow
