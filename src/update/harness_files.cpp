// The home-directory targets that are not hook files: the two guard wrapper
// scripts, the Claude compatibility skill, and the catalog's agents and
// skills at user scope.
#include <ostream>

#include "base/embed.h"
#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "config/agent_models.h"
#include "hookspec/scripts.h"
#include "identity/identity.h"
#include "integrations/installer.h"
#include "integrations/plans.h"
#include "pathguard/write.h"
#include "scaffold/writes.h"
#include "update/harness_targets.h"
#include "update/homecheck.h"

namespace vorlane::update {

namespace {

// Brings one guard wrapper script under the home directory to `text`, refusing a linked path
// first. Unlike WholeFileTarget it never reports missing: a script that cannot be read counts as
// different and is written, with its parent directories created as needed and mode 0755.
TargetResult ScriptTarget(std::string_view id, std::string_view rel, std::string_view display,
                          std::string_view text, const std::string& home,
                          const UpdateOptions& options) {
  const std::string target = path::Join(home, rel);
  if (auto refused = rejectHarnessSymlink(home, target, id, display)) return *refused;
  // A failed read falls through to the write below, so the target reports updated rather than
  // failed or missing.
  Result<std::string> current = fs::ReadRegularFile(target);
  if (current.ok() && *current == text) {
    // A matching script that lost its execute bits is repaired, also in a
    // dry run: the harness could not run it otherwise. A failure is ignored:
    // the script's content is already right.
    (void)scaffold::setMode(target, 0755);
    return Res(id, kSkipped, display);
  }
  // In a dry run nothing is created or written, yet the result is still kUpdated, so the report
  // shows what a real run would change.
  if (!options.DryRun) {
    // A fresh home without ~/.vorlane/scripts gets both directory levels here, each with mode
    // 0755.
    if (Status s = fs::MkdirAll(path::Dir(target), 0755); !s.ok())
      return Res(id, kFailed, display, s.error().message);
    // The write goes through pathguard with the home directory as its root and sets 0755 so the
    // harness can execute the script.
    if (Status s = pathguard::GuardedWrite(home, target, text, 0755); !s.ok())
      return Res(id, kFailed, display, s.error().message);
  }
  return Res(id, kUpdated, display);
}

}  // namespace

// The embedded asset is looked up once, on the first call, and kept in a function-local static;
// the dereference relies on the asset being in the embedded set.
std::string_view claudeSkillTemplate() {
  static const std::string_view text = *embed::Find("assets/compat/claude-skill.md");
  return text;
}

// The two script targets share ScriptTarget and differ only in id, path and script text; each
// display path is its relative path with "~/" in front.
TargetResult harnessGitBranchGuardScriptTarget(const std::string& home,
                                               const UpdateOptions& options) {
  return ScriptTarget("git-branch-guard-script", ".vorlane/scripts/vorlane-git-branch-guard.sh",
                      "~/.vorlane/scripts/vorlane-git-branch-guard.sh",
                      hookspec::gitBranchGuardScriptTemplate(), home, options);
}

TargetResult harnessCredentialGuardScriptTarget(const std::string& home,
                                                const UpdateOptions& options) {
  return ScriptTarget("credential-guard-script", ".vorlane/scripts/vorlane-credential-guard.sh",
                      "~/.vorlane/scripts/vorlane-credential-guard.sh",
                      hookspec::globalCredentialGuardScriptTemplate(), home, options);
}

// Unlike the scripts, the skill goes through WholeFileTarget, so an absent file is reported
// missing unless InstallMissing is set, and no file mode is applied.
TargetResult harnessClaudeSkillTarget(const std::string& home, const UpdateOptions& options) {
  return WholeFileTarget("claude-skill", ".claude/skills/vorlane/SKILL.md",
                         "~/.claude/skills/vorlane/SKILL.md", claudeSkillTemplate(), home, options);
}

// Plans one kind of catalog artifact for one harness at global scope, inspects each plan against
// the home directory and updates or installs those that need it. The result is failed at the first
// error, missing when nothing is present or about to change, updated when anything would change,
// and skipped otherwise.
TargetResult harnessCatalogTarget(const integrations::Catalog& catalog, const std::string& id,
                                  const std::string& harness, const std::string& kind,
                                  const std::string& home, const UpdateOptions& options,
                                  std::ostream& notices) {
  namespace in = integrations;
  // The display path is resolved first because every later failure reports it; when it cannot be
  // resolved, the failure carries an empty display.
  Result<std::string> display = in::GlobalGroupPath(catalog, harness, kind);
  if (!display.ok()) return Res(id, kFailed, "", display.error().message);
  auto fail = [&](const Error& e) { return Res(id, kFailed, *display, e.message); };

  Result<identity::IdentityConfig> ident = identity::LoadIdentity(home);
  if (!ident.ok()) return fail(ident.error());
  // A failure to get the working directory is not an error: an empty string is passed in its
  // place.
  Result<std::string> cwd = runenv::getwd();
  Result<config::ResolvedAgentModels> models =
      config::ResolveAgentModels("global", home, cwd.ok() ? *cwd : std::string());
  if (!models.ok()) return fail(models.error());
  // The notice is written once per catalog target that gets this far, even when a later step then
  // fails.
  if (!models->notice.empty()) notices << models->notice << "\n";

  in::PlanRequest req;
  req.Kind = kind;
  req.Targets = {harness};
  req.Scope = "global";
  req.Identity = std::move(ident).value();
  req.AgentModels = in::AgentModels(models->models.begin(), models->models.end());
  Result<std::vector<in::PlannedArtifact>> plans = in::BuildPlans(catalog, req);
  if (!plans.ok()) return fail(plans.error());

  // Both roots are the home directory: nothing lands in the current project.
  const in::Manager manager{home, home, nullptr};
  // present means some artifact is installed or about to be, and changed means some artifact got
  // an op. One current plan and one outdated plan give present and changed, so the result is
  // updated. Plans that are all not installed, with InstallMissing off, give missing.
  bool present = false, changed = false;
  for (const in::PlannedArtifact& plan : *plans) {
    Result<in::Inspection> inspected = manager.Inspect(plan);
    if (!inspected.ok()) return fail(inspected.error());
    const std::string& state = inspected->State;
    std::optional<in::MutationOp> op;
    if (state == in::kCurrent || state == in::kModified) {
      present = true;  // a hand-modified file is the user's: left alone
    } else if (state == in::kOutdated) {
      op = in::MutationOp::kUpdate;
    } else if (state == in::kNotInstalled && options.InstallMissing) {
      op = in::MutationOp::kInstall;
    }
    // A plan that is not installed while InstallMissing is off, or one in any other state, gets no
    // op and does not count as present.
    if (!op) continue;
    present = changed = true;
    // A dry run still counts the op, so the result reads updated, but nothing is mutated.
    if (options.DryRun) continue;
    // One transaction per plan: what earlier plans changed stays when a
    // later one fails.
    if (auto done = manager.mutate({plan}, false, *op); !done.ok()) return fail(done.error());
  }
  if (!present) return Res(id, kMissing, *display);
  return Res(id, changed ? kUpdated : kSkipped, *display);
}

}  // namespace vorlane::update
