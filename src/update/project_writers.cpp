/*
 * Writers used only by the project update. The git-hook entry resolves the project root, has the
 * path guard check the hook file, then edits .husky/pre-commit or lefthook.yml in place. The
 * discovery refresh rewrites the validate workflow only when that file already exists and the
 * guard allows it. Both Codex routines build project-scope Codex plans for agents and skills from
 * the catalog, the identity and the configured models, inspect each artifact, and mutate through
 * integrations::Manager without force. updateDetectedCodexIntegrations warns and continues on most
 * problems; codexProjectAgentsApply returns the first error.
 */
#include "update/project_writers.h"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/installer.h"
#include "integrations/plans.h"
#include "pathguard/guard.h"
#include "pathguard/home.h"
#include "pathguard/write.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/git_hooks.h"
#include "scaffold/validate_workflow.h"
#include "update/filestate.h"

namespace vorlane::update {

namespace {

constexpr std::string_view kHuskyPreCommit = ".husky/pre-commit";
constexpr std::string_view kLefthook = "lefthook.yml";
// The artifact kinds, handled agents first, then skills.
constexpr std::array<std::string_view, 2> kKinds = {"agents", "skills"};

Status huskyEntry(const std::string& root, const std::string& target, std::ostream& out) {
  // An absent or unreadable hook is passed on as empty text.
  const std::string text = fs::ReadRegularFile(target).value_or("");
  // A hook that already runs the gate was read, so its folder exists.
  (void)fs::MkdirAll(path::Join(root, ".husky"), 0755);
  Status s = scaffold::appendHuskyValidate(root, target, text, out);
  // The warning is printed here and the same error is also returned.
  if (!s.ok()) out << "  ⚠ " << kHuskyPreCommit << ": " << s.error().message << "\n";
  return s;
}

Status lefthookEntry(const std::string& root, const std::string& target, std::ostream& out) {
  // An absent file reads as empty, so neither marker matches and lefthookEdit decides on empty
  // text.
  const std::string text = fs::ReadRegularFile(target).value_or("");
  if (text::Contains(text, "vorlane-validate:") || text::Contains(text, "vorlane validate")) {
    out << "  ✓ " << kLefthook << " — vorlane já presente\n";
    return Status::Ok();
  }
  Status written;
  // lefthookEdit picks one of three outcomes. With no commands, only a warning is printed and the
  // result is Ok. kAppend appends the block. Otherwise edit.text is the whole new file.
  scaffold::LefthookEdit edit = scaffold::lefthookEdit(text);
  if (edit.kind == scaffold::LefthookEdit::kNoCommands) {
    scaffold::warnLefthookNoCommands(out);
    return Status::Ok();
  }
  if (edit.kind == scaffold::LefthookEdit::kAppend) {
    // The leading newline makes the block start on a line of its own even when the file lacks a
    // final newline.
    written = pathguard::WriteInPlace(root, target,
                                      "\n" + std::string(scaffold::lefthookPreCommitBlock()), 0644,
                                      pathguard::WriteMode::kAppend);
  } else {
    // A line in the middle changes: the file is replaced through a
    // temporary file that keeps its mode.
    written = pathguard::WriteInPlace(root, target, edit.text, 0644,
                                      pathguard::WriteMode::kTruncate);
  }
  if (!written.ok()) {
    out << "  ⚠ " << kLefthook << ": " << written.error().message << "\n";
    return written;
  }
  out << "  ✓ " << kLefthook << " — vorlane-validate injetado\n";
  return Status::Ok();
}

/// The project-scope Codex plans of `kind`.
Result<std::vector<integrations::PlannedArtifact>> codexPlans(
    const integrations::Catalog& catalog, std::string_view kind,
    const identity::IdentityConfig& ident, const integrations::AgentModels& models) {
  // Restricted to the codex target at project scope; the kind alone varies between calls.
  integrations::PlanRequest req;
  req.Kind = std::string(kind);
  req.Targets = {"codex"};
  req.Scope = "project";
  req.Identity = ident;
  req.AgentModels = models;
  return integrations::BuildPlans(catalog, req);
}

}  // namespace

Status updateHooksSurgicalEntry(const std::string& dir, const harness::ScaffoldConfig& settings,
                                std::ostream& out) {
  std::string_view rel;
  // Any other Hooks value returns Ok before any path is resolved.
  if (settings.Hooks == "husky")
    rel = kHuskyPreCommit;
  else if (settings.Hooks == "lefthook")
    rel = kLefthook;
  else
    return Status::Ok();
  Result<std::string> root = pathguard::ResolveRoot(dir);
  // The refusal is built with the unresolved path dir/rel, since no verified root exists.
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(path::Join(dir, rel), root.error());
  // The target is joined to the resolved root, the same root the guard checks it against.
  const std::string target = path::Join(*root, rel);
  // On refusal the file is not touched; the line is printed and the error returned.
  if (Status s = pathguard::RejectAndReport(*root, target); !s.ok()) {
    out << "  ⚠ " << rel << ": " << s.error().message << "\n";
    return s;
  }
  return rel == kHuskyPreCommit ? huskyEntry(*root, target, out)
                                : lefthookEntry(*root, target, out);
}

Result<bool> refreshDiscoverGitHubActionsWorkflowIfPresent(const std::string& dir) {
  Result<std::string> root = pathguard::ResolveRoot(dir);
  if (!root.ok())
    return pathguard::RefuseUnverifiableRoot(path::Join(dir, scaffold::kDiscoverWorkflowPath),
                                             root.error());
  const std::string target = path::Join(*root, scaffold::kDiscoverWorkflowPath);
  // Lstat makes a symbolic link at the target count as present, so the guard below refuses it
  // rather than having it followed.
  if (!fs::Lstat(target).ok()) return false;
  // A refusal gives false, not an error, so the caller prints no warning for it.
  if (!pathguard::RejectAndReport(*root, target).ok()) return false;
  // IsProducerModule on the root selects the producer form of the workflow text.
  const std::string text = scaffold::ValidateWorkflowYAML(scaffold::IsProducerModule(*root));
  if (Status s =
          pathguard::WriteInPlace(*root, target, text, 0644, pathguard::WriteMode::kTruncate);
      !s.ok())
    return std::move(s).take_error();
  return true;
}

Status updateDetectedCodexIntegrations(const std::string& dir, std::ostream& out) {
  namespace in = integrations;
  Result<in::Catalog> catalog = in::LoadCatalog();
  // A missing catalog or home directory is printed and Ok is returned, so Update goes on with its
  // next steps.
  if (!catalog.ok()) {
    out << "  ⚠ Codex integration catalog: " << catalog.error().message << "\n";
    return Status::Ok();
  }
  Result<std::string> home = pathguard::Dir();
  if (!home.ok()) {
    out << "  ⚠ Codex integration home: " << home.error().message << "\n";
    return Status::Ok();
  }
  Result<identity::IdentityConfig> ident = identity::LoadIdentity(*home);
  // The only failure returned to Update, which then stops.
  if (!ident.ok()) return Wrap("codex integration identity", std::move(ident).take_error());

  const in::Manager manager{dir, *home, nullptr};
  int count = 0;
  // config::Load takes no directory; under Update the working directory is already the project. On
  // failure each kind prints the same warning and is skipped.
  const Result<config::ProjectConfig> cfg = config::Load();
  for (std::string_view kind : kKinds) {
    if (!cfg.ok()) {
      out << fmt::format("  ⚠ Codex {} plans: {}\n", kind, cfg.error().message);
      continue;
    }
    in::AgentModels models(cfg->AgentModels.begin(), cfg->AgentModels.end());
    Result<std::vector<in::PlannedArtifact>> plans = codexPlans(*catalog, kind, *ident, models);
    if (!plans.ok()) {
      out << fmt::format("  ⚠ Codex {} plans: {}\n", kind, plans.error().message);
      continue;
    }
    for (const in::PlannedArtifact& plan : *plans) {
      Result<in::Inspection> inspected = manager.Inspect(plan);
      if (!inspected.ok()) {
        out << fmt::format("  ⚠ Codex {}/{} inspect: {}\n", kind, plan.Claim.Item,
                           inspected.error().message);
        continue;
      }
      // Artifacts not installed are skipped, so this step never installs one.
      if (inspected->State == in::kNotInstalled) continue;
      // Without force: a hand-modified file is refused, so it stays as the
      // user left it.
      if (auto done = manager.mutate({plan}, false, in::MutationOp::kUpdate); !done.ok()) {
        out << fmt::format("  ⚠ Codex {}/{} preservado: {}\n", kind, plan.Claim.Item,
                           done.error().message);
        continue;
      }
      // Counts every installed artifact whose mutate succeeded, across both kinds.
      ++count;
    }
  }
  // Nothing is printed when no artifact was mutated.
  if (count > 0)
    out << fmt::format("  ✓ {} Codex agent/skill artifact(s) migrated or updated\n", count);
  return Status::Ok();
}

Status codexProjectAgentsApply(const std::string& dir, const UpdateOptions& options) {
  namespace in = integrations;
  // A missing catalog, home directory or identity is returned at once, unlike the step-report
  // form.
  VORLANE_TRY(catalog, in::LoadCatalog());
  VORLANE_TRY(home, pathguard::Dir());
  VORLANE_TRY(ident, identity::LoadIdentity(home));
  in::AgentModels models;
  // config::Load takes no directory, so it runs with dir as the working directory; its error is
  // returned.
  if (Status s = withChdir(dir,
                           [&]() -> Status {
                             VORLANE_TRY(cfg, config::Load());
                             models =
                                 in::AgentModels(cfg.AgentModels.begin(), cfg.AgentModels.end());
                             return Status::Ok();
                           });
      !s.ok())
    return s;

  const in::Manager manager{dir, home, nullptr};
  for (std::string_view kind : kKinds) {
    VORLANE_TRY(plans, codexPlans(catalog, kind, ident, models));
    for (const in::PlannedArtifact& plan : plans) {
      VORLANE_TRY(inspected, manager.Inspect(plan));
      std::optional<in::MutationOp> op;
      // Only outdated artifacts are updated, and missing ones are installed only with
      // InstallMissing. Every other state is left as it is.
      if (inspected.State == in::kOutdated)
        op = in::MutationOp::kUpdate;
      else if (inspected.State == in::kNotInstalled && options.InstallMissing)
        op = in::MutationOp::kInstall;
      if (!op) continue;
      // The first failed mutation is returned; mutations already made stay in place.
      if (auto done = manager.mutate({plan}, false, *op); !done.ok())
        return std::move(done).take_error();
    }
  }
  return Status::Ok();
}

}  // namespace vorlane::update
