/*
 * Runs the ship and push commands as one sequence of steps over a shared Run record, which holds
 * the collaborators, the output stream, the dry-run flag and the command word. Both commands check
 * the branch, apply the governance gate, optionally confirm an open request for a force-with-lease
 * push, fetch with the squash-merge advisory, and push. ship also reviews and commits the staged
 * files before the push, then resolves the forge to open a request or point to where one can be
 * opened. Refusals and a failed push return errors, while forge problems after the push only print
 * warnings.
 */
#include "gitflow/ship.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "forge/resolve.h"
#include "gitflow/heuristic.h"
#include "gitflow/request.h"
#include "project/locators.h"
#include "validator/branch_match.h"

namespace vorlane::gitflow {

namespace {

// A branch must start with one of these and have at least one more character, so "feat/" alone is
// refused.
constexpr std::array<std::string_view, 5> kAllowedPrefixes = {"feat/", "fix/", "refactor/",
                                                              "chore/", "docs/"};

template <size_t N>
bool matchesPrefix(std::string_view branch, const std::array<std::string_view, N>& prefixes) {
  for (std::string_view p : prefixes)
    if (branch.size() > p.size() && branch.starts_with(p)) return true;
  return false;
}

bool isGitWriteSubcommand(std::string_view sub) {
  return sub == "commit" || sub == "push" || sub == "fetch";
}

// One run's state shared by its steps. ship and push share every step but
// word some texts after themselves (`cmd`).
struct Run {
  const ShipDeps& deps;
  std::ostream& out;
  bool dryRun;
  std::string_view cmd;  // "ship" or "push"

  // The commit and the push: printed instead of run in a dry run.
  forge::ExecResult write(const std::vector<std::string>& args) const {
    // Only commands passed through write are affected. Reads go straight to deps.git and still run
    // in a dry run.
    if (dryRun && !args.empty() && isGitWriteSubcommand(args[0])) {
      out << "[dry-run] git " << text::Join(args, " ") << "\n";
      return {};
    }
    return deps.git(args);
  }

  std::string originURL() const { return forge::originURL(deps.git); }
};

Result<std::string> currentBranch(const Run& run) {
  forge::ExecResult r = run.deps.git({"symbolic-ref", "--short", "HEAD"});
  // Wrap keeps git's error underneath. A detached HEAD also makes symbolic-ref fail and ends up
  // here.
  if (!r.ok()) return Wrap("could not determine current branch (are you in a git repo?)", *r.error);
  return text::TrimSpace(r.out);
}

Status refuseDefaultBranch(const Run& run, const std::string& branch) {
  // Only the literal names main and master are refused, whatever origin's default branch is.
  if (branch != "main" && branch != "master") return Status::Ok();
  return MakeError("vorlane " + std::string(run.cmd) + " cannot run on " + text::Quote(branch) +
                   " — use a feature branch:\n  git checkout -b feat/<slug>");
}

Status refuseBranchPattern(const std::string& branch) {
  if (matchesPrefix(branch, kAllowedPrefixes)) return Status::Ok();
  return MakeError("branch " + text::Quote(branch) +
                   " does not match the required pattern feat|fix|refactor|chore|docs/<slug>\n"
                   "Rename your branch or create a new one:\n  git checkout -b feat/<slug>");
}

// The hard governance gate for a branch that is neither doc-only nor
// outside the governed prefixes.
Status governanceGate(const Run& run) {
  std::ostream& out = run.out;
  std::optional<validator::GovernanceViolation> v;
  // Without a checkGovernance function there is no violation, and the gate passes.
  if (run.deps.checkGovernance) v = run.deps.checkGovernance();
  if (!v) {
    out << "Governance: OK\n";
    return Status::Ok();
  }
  for (const std::string& w : v->Warnings) out << "Governance: degraded: " << w << "\n";
  // Warnings alone pass the gate. "Governance: OK" is printed only when there are neither warnings
  // nor missing items.
  if (v->Missing.empty()) {
    if (v->Warnings.empty()) out << "Governance: OK\n";
    return Status::Ok();
  }
  const std::string cmd(run.cmd);
  out << "\nGovernance check failed:\n";
  for (const std::string& m : v->Missing) out << "  " << m << "\n";
  out << "\nCreate the required artifacts before running " << cmd << ":\n";
  out << "  " << project::ReqNewLine(run.deps.cfg) << "\n";
  out << "  " << project::RoadmapNewLine(run.deps.cfg) << "\n";
  out << "  vorlane roadmap move <name> wip\n";
  out << "\nNote: this governance check is a hard gate — it is not affected by lenient\n"
         "mode or per-rule severity configured in vorlane.yaml. If 'vorlane validate'\n"
         "passes but 'vorlane "
      << cmd
      << "' aborts here, you likely have lenient mode\n"
         "configured — "
      << cmd << " always requires REQ + roadmap in wip/.\n";
  // The error carries the count; two missing artifacts, for example, give "governance check
  // failed: 2 violation(s)". The details are already in the output above.
  return MakeError("governance check failed: " + std::to_string(v->Missing.size()) +
                   " violation(s)");
}

// What the force-with-lease verification settled, for the closing lines.
struct Lease {
  forge::Resolution resolution;
  forge::Adapter adapter;
};

Result<Lease> verifyLease(const Run& run, const std::string& branch, std::string_view override) {
  const std::string cmd(run.cmd);
  // A forge resolution error propagates unchanged, so an unresolvable forge stops a lease push
  // before any fetch or push.
  VORLANE_TRY(
      res, forge::Resolve(override, run.deps.configuredForge, run.originURL(), run.deps.repoDir));
  forge::Adapter adapter = forge::NewAdapter(res.forge, run.deps.avail);
  // A manual forge, or an adapter without its CLI, cannot confirm an open request, so the lease
  // push is refused.
  if (res.forge == "manual" || !adapter.CLIAvailable)
    return MakeError("vorlane " + cmd +
                     " --force-with-lease requires a forge CLI (gh, glab, or az) to confirm an "
                     "open pull/merge request before rewriting remote history. No forge CLI is "
                     "available for this repository — install and authenticate it, or push "
                     "without --force-with-lease.");
  // The injected check, when set, replaces forge::defaultCheckPROpen.
  Result<bool> open = run.deps.checkPROpen ? run.deps.checkPROpen(branch, adapter)
                                           : forge::defaultCheckPROpen(branch, adapter);
  // A check that errors is refused like a missing request; it is never treated as open.
  if (!open.ok())
    return MakeError("vorlane " + cmd + " --force-with-lease could not verify whether branch " +
                     text::Quote(branch) + " has an open pull/merge request (" + adapter.CLI +
                     " CLI error: " + open.error().message +
                     "). Refusing rather than risking a force push without a verified PR — "
                     "check your " +
                     adapter.CLI + " CLI authentication and retry.");
  if (!*open)
    return MakeError("vorlane " + cmd + " --force-with-lease refuses to run: branch " +
                     text::Quote(branch) +
                     " has no open pull/merge request. Open the PR/MR first (vorlane ship "
                     "without --force-with-lease, or your forge's web UI), then retry.");
  run.out << "force-with-lease: open " << adapter.RequestNoun << " confirmed for "
          << text::Quote(branch) << " (" << res.forge << ").\n";
  return Lease{res, adapter};
}

// The remote-tracking ref of `branch`, "" when absent.
std::string trackingRef(const Run& run, const std::string& branch) {
  forge::ExecResult r =
      run.deps.git({"rev-parse", "-q", "--verify", "refs/remotes/origin/" + branch});
  // With -q --verify, rev-parse fails quietly for a missing ref, and this returns the empty
  // string.
  return r.ok() ? text::TrimSpace(r.out) : "";
}

// The fetch and the squash-merge advisory. Returns the remote-tracking ref
// of `branch` as it stood before the fetch, and whether the fetch moved it.
struct Fetched {
  std::string before;
  bool moved = false;
};

Fetched fetchAndAdvise(const Run& run, const std::string& branch, bool watchLease) {
  Fetched f;
  // A dry run neither fetches nor reads the tracking ref. before stays empty and moved stays
  // false, so a dry-run push shows a plain --force-with-lease.
  if (run.dryRun) {
    run.out << "[dry-run] git fetch origin --prune\n";
    return f;
  }
  // The tracking ref is read around the fetch only for a lease push, the only user of these
  // values.
  if (watchLease) f.before = trackingRef(run, branch);
  forge::ExecResult fetched = run.deps.git({"fetch", "origin", "--prune"});
  // moved is computed even when the fetch fails, by comparing the ref as it then stands.
  if (watchLease) f.moved = trackingRef(run, branch) != f.before;
  if (!fetched.ok()) {
    run.out << "Warning: could not fetch origin (offline or no remote); skipping squash-merge "
               "check.\n";
    return f;
  }
  // gh is passed only when it is set. Without it, the advisory relies on the content heuristic.
  detectPendingSquashMerges(branch, run.deps.git, run.deps.gh ? &run.deps.gh : nullptr, run.out);
  return f;
}

// Pushes `branch`. With a lease, the expected value is the one this run saw
// before its own fetch when that fetch moved it: a lease taken from the
// fetch would always hold and overwrite what others pushed meanwhile.
Status pushBranch(const Run& run, const std::string& branch, bool forceWithLease,
                  const Fetched& fetched, const std::string& pushedFormat) {
  const bool hasUpstream =
      run.deps.git({"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}"}).ok();
  std::vector<std::string> args = {"push"};
  if (forceWithLease)
    args.push_back(fetched.moved ? "--force-with-lease=" + branch + ":" + fetched.before
                                 : "--force-with-lease");
  if (!hasUpstream) args.push_back("-u");
  args.push_back("origin");
  args.push_back(branch);
  forge::ExecResult pushed = run.write(args);
  // pushFailure appends git's output to the error and keeps its kind.
  if (!pushed.ok()) return pushFailure(pushed.out, *pushed.error);
  // In a dry run, write has already printed the command, so no Pushed line follows.
  if (!run.dryRun) run.out << pushedFormat << branch << " → origin/" << branch << "\n";
  return Status::Ok();
}

// The origin address without the user information of a scheme URL, which
// may hold a password or token.
std::string withoutUserInfo(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  size_t host = scheme + 3;
  size_t end = url.find('/', host);
  size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < host) return url;
  return url.substr(0, host) + url.substr(at + 1);
}

}  // namespace

bool allDocOnly(const std::vector<std::string>& paths) {
  // An empty list is not doc-only, so an empty stage keeps the branch-pattern check and the
  // governance gate.
  if (paths.empty()) return false;
  return std::all_of(paths.begin(), paths.end(),
                     [](const std::string& p) { return isDocPath(p); });
}

Status runShip(const ShipOptions& opts, const ShipDeps& deps) {
  Run run{deps, *deps.out, opts.dryRun, "ship"};
  std::ostream& out = run.out;
  // The staged list is read before the branch checks because a doc-only stage skips the pattern
  // check and governance. The default-branch refusal still applies to it.
  const std::vector<std::string> staged =
      splitNonEmptyLines(deps.git({"diff", "--cached", "--name-only"}).out);
  const bool docOnly = allDocOnly(staged);
  VORLANE_TRY(branch, currentBranch(run));
  if (Status s = refuseDefaultBranch(run, branch); !s.ok()) return s;
  if (!docOnly)
    if (Status s = refuseBranchPattern(branch); !s.ok()) return s;
  out << "Branch: " << branch << "\n";
  if (docOnly) {
    out << "Governance: skipped (doc-only change)\n";
  } else if (!validator::isGovernedBranch(branch)) {
    out << "Governance: skipped (chore/docs branch)\n";
  } else if (Status s = governanceGate(run); !s.ok()) {
    return s;
  }
  std::optional<Lease> lease;
  if (opts.forceWithLease) {
    // The lease is verified before fetching, committing or pushing, so a refusal changes nothing.
    VORLANE_TRY(verified, verifyLease(run, branch, opts.forgeOverride));
    lease = verified;
  }
  Fetched fetched = fetchAndAdvise(run, branch, opts.forceWithLease);

  const std::string status = deps.git({"status", "--short"}).out;
  const std::string stat = deps.git({"diff", "--cached", "--stat"}).out;
  out << "\n── Staged changes ";
  for (int i = 0; i < 38; ++i) out << "─";
  out << "\n";
  if (!status.empty()) out << status << "\n";
  if (!stat.empty()) out << stat << "\n";
  for (int i = 0; i < 56; ++i) out << "─";
  out << "\n\n";

  // With nothing staged, only a lease push may continue, and it pushes existing commits.
  if (staged.empty() && !opts.forceWithLease)
    return MakeError(
        "nothing is staged — stage your files explicitly before running ship:\n  git add <file1> "
        "<file2> ...\nNever use 'git add .' or 'git add -A'");
  if (staged.empty()) {
    out << "Nothing staged — --force-with-lease pushes existing commits only, no new commit.\n";
  } else {
    // The message is required only when there is something to commit.
    if (opts.message.empty())
      return MakeError(
          "commit message is required — use -m:\n  vorlane ship -m \"feat(<scope>): "
          "<description>\"");
    forge::ExecResult committed = run.write({"commit", "-m", opts.message});
    if (!committed.ok()) return Wrap("git commit failed", *committed.error);
    if (!opts.dryRun) out << "Committed: " << opts.message << "\n";
  }
  // The push runs after the commit, so the new commit is included.
  if (Status s = pushBranch(run, branch, opts.forceWithLease, fetched, "Pushed:    "); !s.ok())
    return s;

  // A lease push has already confirmed an open request, so creation is skipped and the forge is
  // not resolved again.
  if (lease) {
    out << "Forge:     " << lease->resolution.forge << " (source: " << lease->resolution.source
        << ")\n";
    out << lease->adapter.RequestNoun
        << " already open — skipping creation (--force-with-lease).\n";
    out << "\nship complete.\n";
    return Status::Ok();
  }

  const std::string origin = run.originURL();
  Result<forge::Resolution> res =
      forge::Resolve(opts.forgeOverride, deps.configuredForge, origin, deps.repoDir);
  // From here on the branch is already pushed, so forge problems only warn and the command still
  // succeeds.
  if (!res.ok()) {
    out << "Warning: forge resolution error: " << res.error().message
        << " — open PR/MR manually.\n";
    out << "\nship complete.\n";
    return Status::Ok();
  }
  forge::Adapter adapter = forge::NewAdapter(res->forge, deps.avail);
  out << "Forge:     " << res->forge << " (source: " << res->source << ")\n";
  if (opts.noPR) {
    out << "--no-pr: skipping " << adapter.RequestNoun << " creation.\n";
    out << "\nship complete.\n";
    return Status::Ok();
  }
  // The body lists the commits of base..HEAD, where base is origin's default branch. The title is
  // the first line of the -m message.
  const std::string base = defaultBaseBranch(deps.git);
  const std::vector<std::string> commits = gitCommitsSince(base, deps.git);
  const std::string title = firstLine(opts.message);
  const std::string body = buildPRBody(branch, commits);

  // A dry run only prints what would be created and returns without the closing line.
  if (opts.dryRun) {
    out << "[dry-run] Title: " << title << "\n";
    out << "[dry-run] Body:\n" << body << "\n";
    if (adapter.CLIAvailable || res->forge == "manual") {
      out << "[dry-run] would open " << adapter.RequestNoun << " via " << res->forge << " CLI\n";
    } else {
      const std::string url = adapter.FallbackURL(origin, branch);
      if (!url.empty())
        out << "[dry-run] " << adapter.RequestNoun << " CLI (" << adapter.CLI
            << ") not available — would open in browser:\n  " << url << "\n";
      else
        out << "[dry-run] " << adapter.RequestNoun << " CLI (" << adapter.CLI
            << ") not available — would open " << adapter.RequestNoun << " manually\n";
    }
    return Status::Ok();
  }

  if (res->forge == "manual") {
    out << "\nOpen your " << adapter.RequestNoun << " manually at:\n  " << withoutUserInfo(origin)
        << "\n";
  } else if (adapter.CLIAvailable) {
    std::vector<std::string> args = adapter.CreateArgs;
    args.insert(args.end(),
                {"--title", title, res->forge == "azure" ? "--description" : "--body", body});
    // An empty forgeCLI falls back to defaultExecForgeCLI.
    forge::ForgeCLIExec exec = deps.forgeCLI ? deps.forgeCLI : forge::defaultExecForgeCLI;
    Status created = exec(adapter.CLI, args);
    // A failed client call warns and, when the adapter has a fallback URL, shows it. The command
    // still succeeds.
    if (!created.ok()) {
      const std::string url = adapter.FallbackURL(origin, branch);
      out << "Warning: " << adapter.RequestNoun << " CLI failed (" << created.error().message
          << ").\n";
      if (!url.empty()) out << "Open in browser:\n  " << url << "\n";
    } else {
      out << adapter.RequestNoun << " created.\n";
    }
  } else {
    const std::string url = adapter.FallbackURL(origin, branch);
    if (!url.empty())
      out << adapter.RequestNoun << " CLI (" << adapter.CLI
          << ") not available — open in browser:\n  " << url << "\n";
    else
      out << adapter.RequestNoun << " CLI (" << adapter.CLI << ") not available — open "
          << adapter.RequestNoun << " manually.\n";
  }
  out << "\nship complete.\n";
  return Status::Ok();
}

Status runPush(bool dryRun, bool forceWithLease, const ShipDeps& deps) {
  // push has no staged review and no doc-only bypass, so the pattern check always applies.
  Run run{deps, *deps.out, dryRun, "push"};
  std::ostream& out = run.out;
  VORLANE_TRY(branch, currentBranch(run));
  if (Status s = refuseDefaultBranch(run, branch); !s.ok()) return s;
  if (Status s = refuseBranchPattern(branch); !s.ok()) return s;
  out << "Branch: " << branch << "\n";
  if (!validator::isGovernedBranch(branch)) {
    out << "Governance: skipped (chore/docs branch)\n";
  } else if (Status s = governanceGate(run); !s.ok()) {
    return s;
  }
  if (forceWithLease) {
    // Only success matters here, since push prints none of the lease details. Forge resolution
    // runs with no override.
    Result<Lease> lease = verifyLease(run, branch, "");
    if (!lease.ok()) return std::move(lease).take_error();
  }
  Fetched fetched = fetchAndAdvise(run, branch, forceWithLease);
  return pushBranch(run, branch, forceWithLease, fetched, "Pushed: ");
}

ShipDeps defaultShipDeps(const config::ProjectConfig& cfg, std::ostream& out) {
  // avail and checkPROpen stay empty, so the adapter probe and the open-request check take their
  // defaults.
  ShipDeps d;
  d.git = forge::defaultGitExec;
  // The lambda captures cfg by value, so the check keeps its own copy of the configuration.
  d.checkGovernance = [cfg] { return validator::CheckShipGovernance(cfg); };
  d.cfg = cfg;
  d.out = &out;
  d.configuredForge = cfg.Forge;
  d.forgeCLI = forge::defaultExecForgeCLI;
  d.gh = forge::defaultGhExec;
  return d;
}

}  // namespace vorlane::gitflow
