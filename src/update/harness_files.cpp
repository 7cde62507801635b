// The home-directory targets that are not hook files: the two guard wrapper
// scripts, the Claude compatibility skill, and the catalog's agents and
// skills at user scope.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

#include "base/embed.h"
#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "config/agent_models.h"
#include "harness/files.h"
#include "hookspec/scripts.h"
#include "identity/identity.h"
#include "integrations/installer.h"
#include "integrations/plans.h"
#include "pathguard/write.h"
#include "update/harness_targets.h"
#include "update/homecheck.h"

namespace vorlane::update {

namespace {

TargetResult Res(std::string_view id, std::string_view state, std::string_view display,
                 std::string message = "") {
  return {std::string(id), std::string(state), std::string(display), std::move(message)};
}

// Sets mode 0755 on the regular file `p` itself (never through a link);
// failures are ignored: the script's content is already right.
void MakeExecutable(const std::string& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, 0755);
  ::close(fd);
}

TargetResult ScriptTarget(std::string_view id, std::string_view rel, std::string_view display,
                          std::string_view text, const std::string& home,
                          const UpdateOptions& options) {
  const std::string target = path::Join(home, rel);
  if (auto refused = rejectHarnessSymlink(home, target, id, display)) return *refused;
  Result<std::string> current = fs::ReadRegularFile(target);
  if (current.ok() && *current == text) {
    // A matching script that lost its execute bits is repaired, also in a
    // dry run: the harness could not run it otherwise.
    MakeExecutable(target);
    return Res(id, kSkipped, display);
  }
  if (!options.DryRun) {
    if (Status s = fs::MkdirAll(path::Dir(target), 0755); !s.ok())
      return Res(id, kFailed, display, s.error().message);
    if (Status s = pathguard::GuardedWrite(home, target, text, 0755); !s.ok())
      return Res(id, kFailed, display, s.error().message);
  }
  return Res(id, kUpdated, display);
}

}  // namespace

std::string_view claudeSkillTemplate() {
  static const std::string_view text = *embed::Find("assets/compat/claude-skill.md");
  return text;
}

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

TargetResult harnessClaudeSkillTarget(const std::string& home, const UpdateOptions& options) {
  constexpr std::string_view kID = "claude-skill";
  constexpr std::string_view kDisplay = "~/.claude/skills/vorlane/SKILL.md";
  const std::string target = path::Join(home, ".claude/skills/vorlane/SKILL.md");
  if (auto refused = rejectHarnessSymlink(home, target, kID, kDisplay)) return *refused;
  const std::string_view text = claudeSkillTemplate();
  Result<std::optional<std::string>> read = harness::readIfExists(target);
  if (!read.ok()) return Res(kID, kFailed, kDisplay, read.error().message);
  if (!read->has_value()) {
    if (!options.InstallMissing) return Res(kID, kMissing, kDisplay);
    if (!options.DryRun) {
      if (Status s = fs::MkdirAll(path::Dir(target), 0755); !s.ok())
        return Res(kID, kFailed, kDisplay, s.error().message);
      if (Status s = harness::replaceFile(home, target, text); !s.ok())
        return Res(kID, kFailed, kDisplay, s.error().message);
    }
    return Res(kID, kUpdated, kDisplay);
  }
  if (**read == text) return Res(kID, kSkipped, kDisplay);
  if (!options.DryRun)
    if (Status s = harness::replaceFile(home, target, text); !s.ok())
      return Res(kID, kFailed, kDisplay, s.error().message);
  return Res(kID, kUpdated, kDisplay);
}

TargetResult harnessCatalogTarget(const integrations::Catalog& catalog, const std::string& id,
                                  const std::string& harness, const std::string& kind,
                                  const std::string& home, const UpdateOptions& options,
                                  std::ostream& notices) {
  namespace in = integrations;
  Result<std::string> display = in::GlobalGroupPath(catalog, harness, kind);
  if (!display.ok()) return Res(id, kFailed, "", display.error().message);
  auto fail = [&](const Error& e) { return Res(id, kFailed, *display, e.message); };

  Result<identity::IdentityConfig> ident = identity::LoadIdentity(home);
  if (!ident.ok()) return fail(ident.error());
  Result<std::string> cwd = runenv::getwd();
  Result<config::ResolvedAgentModels> models =
      config::ResolveAgentModels("global", home, cwd.ok() ? *cwd : std::string());
  if (!models.ok()) return fail(models.error());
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
    if (!op) continue;
    present = changed = true;
    if (options.DryRun) continue;
    // One transaction per plan: what earlier plans changed stays when a
    // later one fails.
    if (auto done = manager.mutate({plan}, false, *op); !done.ok()) return fail(done.error());
  }
  if (!present) return Res(id, kMissing, *display);
  return Res(id, changed ? kUpdated : kSkipped, *display);
}

}  // namespace vorlane::update
