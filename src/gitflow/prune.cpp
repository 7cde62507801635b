#include "gitflow/prune.h"

#include <algorithm>

#include "base/text.h"
#include "gitflow/heuristic.h"
#include "gitflow/prsignal.h"

namespace vorlane::gitflow {

Result<std::vector<std::string>> defaultListLocalBranches(const forge::GitExec& git) {
  forge::ExecResult r = git({"branch", "--format=%(refname:short)"});
  if (!r.ok()) return *r.error;
  return splitNonEmptyLines(r.out);
}

std::string defaultCurrentBranchForPrune(const forge::GitExec& git) {
  forge::ExecResult r = git({"symbolic-ref", "--quiet", "--short", "HEAD"});
  return r.ok() ? text::TrimSpace(r.out) : "";
}

std::set<std::string> defaultWorktreeBranches(const forge::GitExec& git) {
  forge::ExecResult r = git({"worktree", "list", "--porcelain"});
  std::set<std::string> names;
  if (!r.ok()) return names;
  static constexpr std::string_view kPrefix = "branch refs/heads/";
  for (const std::string& line : splitNonEmptyLines(r.out))
    if (line.starts_with(kPrefix)) names.insert(line.substr(kPrefix.size()));
  return names;
}

Status defaultDeleteBranch(const forge::GitExec& git, const std::string& branch, bool force) {
  forge::ExecResult safe = git({"branch", "-d", branch});
  if (safe.ok()) return Status::Ok();
  if (!force) return *safe.error;
  forge::ExecResult forced = git({"branch", "-D", branch});
  if (!forced.ok()) return *forced.error;
  return Status::Ok();
}

Status runBranchPrune(bool apply, const PruneDeps& deps) {
  std::ostream& out = *deps.out;
  const forge::GitExec& git = deps.git;
  const std::string base(kPruneBase);
  std::function<Result<std::vector<std::string>>()> list = deps.listBranches;
  if (!list) list = [&git] { return defaultListLocalBranches(git); };
  std::function<std::string()> current = deps.currentBranch;
  if (!current) current = [&git] { return defaultCurrentBranchForPrune(git); };
  std::function<std::set<std::string>()> worktrees = deps.worktreeBranches;
  if (!worktrees) worktrees = [&git] { return defaultWorktreeBranches(git); };
  std::function<Status(const std::string&, bool)> remove = deps.deleteBranch;
  if (!remove)
    remove = [&git](const std::string& b, bool force) {
      return defaultDeleteBranch(git, b, force);
    };

  if (!git({"fetch", "origin", "--prune"}).ok())
    out << "Warning: could not fetch origin (offline, no remote, or fetch failed) — evaluating "
           "with possibly stale data; a branch merged upstream since the last fetch may still be "
           "reported as pending.\n";
  if (!git({"rev-parse", "--verify", "-q", base}).ok()) {
    out << "vorlane branch prune: " << base
        << " not found — offline, no remote configured, or never fetched. Refusing to evaluate "
           "any branch; nothing deleted.\n";
    return MakeError("branch prune: " + base + " not resolvable");
  }
  Result<std::vector<std::string>> listed = list();
  if (!listed.ok()) {
    out << "vorlane branch prune: failed to list local branches: " << listed.error().message
        << "\n";
    return std::move(listed).take_error();
  }
  std::vector<std::string> branches = std::move(*listed);
  std::sort(branches.begin(), branches.end());
  const std::string cur = current();
  const std::set<std::string> wt = worktrees();

  PRQuery prs = queryForgePRs(git, deps.gh);
  if (!prs.snapshot)
    out << "Note: forge PR signal not available — using content heuristic only. Cause: "
        << prs.cause << "\n\n";
  out << "vorlane branch prune — evaluating " << branches.size() << " local branch(es) against "
      << base << "\n\n";

  std::vector<BranchDecision> to_delete;
  std::vector<std::string> to_review;
  for (const std::string& b : branches) {
    BranchDecision d;
    d.branch = b;
    if (b == "main") {
      d.code = "default_branch";
      d.reason = "default branch — never pruned";
    } else if (b == cur) {
      d.code = "current_branch";
      d.reason = "current branch — never pruned";
    } else if (wt.count(b) != 0) {
      d.code = "worktree_branch";
      d.reason = "checked out in another worktree — never pruned";
    } else {
      // The upstream only matters to the pull-request signal.
      const std::string upstream = prs.snapshot ? upstreamFor(b, git) : "";
      d = evaluateBranchWithForge(b, b, upstream, prs.snapshot, git);
    }
    const std::string action = actionFor(d.code);
    out << "  " << text::PadRight(b, 30) << " " << text::PadRight(action, 7) << " " << d.reason
        << "\n";
    if (action == "delete")
      to_delete.push_back(std::move(d));
    else if (action == "review")
      to_review.push_back(b);
  }
  out << "\n";
  if (!to_review.empty())
    out << to_review.size()
        << " branch(es) need manual review (never auto-deleted): " << text::Join(to_review, ", ")
        << "\n";
  std::vector<std::string> names;
  for (const BranchDecision& d : to_delete) names.push_back(d.branch);
  if (!apply) {
    if (!names.empty())
      out << "[dry-run] would delete " << names.size() << " branch(es): " << text::Join(names, ", ")
          << ". Rerun with --apply to delete.\n";
    else
      out << "[dry-run] nothing to delete.\n";
    return Status::Ok();
  }
  if (names.empty()) {
    out << "nothing to delete.\n";
    return Status::Ok();
  }
  std::vector<std::string> deleted;
  for (const BranchDecision& d : to_delete) {
    // The state may have changed since the report was made.
    if (current() == d.branch) {
      out << "skip " << d.branch << ": became the current branch — refusing to delete\n";
      continue;
    }
    if (worktrees().count(d.branch) != 0) {
      out << "skip " << d.branch << ": became checked out in a worktree — refusing to delete\n";
      continue;
    }
    // Forcing past git's own merge check is for branches whose work is
    // known to be upstream. "No own work" only says the branch's changes
    // cancel out; unless its tip is already part of origin/main, its
    // commits (a change and its revert, an empty commit) would be lost, so
    // git alone decides.
    bool force = true;
    if (d.code == "no_own_work") force = git({"merge-base", "--is-ancestor", d.branch, base}).ok();
    Status s = remove(d.branch, force);
    if (!s.ok()) {
      out << "failed to delete " << d.branch << ": " << s.error().message << "\n";
      continue;
    }
    deleted.push_back(d.branch);
  }
  if (!deleted.empty())
    out << "deleted " << deleted.size() << " branch(es): " << text::Join(deleted, ", ") << "\n";
  else
    out << "deleted 0 branch(es).\n";
  return Status::Ok();
}

}  // namespace vorlane::gitflow
