/*
 * Lists the harness target ids and runs an update over the selected ones. The ids are built from
 * the fixed harness list and matched against the requested targets. Each selected id then goes to
 * its entry in the fixed-target table, or else, when it ends in -agents or -skills, to the catalog
 * target for that harness and kind. The home directory and the catalog are resolved once and
 * shared by all targets.
 */
#include "update/harness.h"

#include <ostream>

#include "base/path.h"
#include "integrations/catalog.h"
#include "pathguard/home.h"
#include "update/harness_targets.h"

namespace vorlane::update {

namespace {

using TargetFunc = TargetResult (*)(const std::string& home, const UpdateOptions& options);

// Pairs an id with a plain function pointer, so dispatch is a linear search through a constant
// table.
struct FixedTarget {
  std::string_view id;
  TargetFunc run;
};

/// Every id with a target of its own; the "-agents" and "-skills" ids go to
/// the catalog target.
constexpr FixedTarget kFixedTargets[] = {
    {"claude-skill", harnessClaudeSkillTarget},
    {"git-branch-guard-script", harnessGitBranchGuardScriptTarget},
    {"credential-guard-script", harnessCredentialGuardScriptTarget},
    {"claude-credential-guard", harnessCredentialGuardTargetClaude},
    {"claude-git-branch-guard", harnessGitBranchGuardTargetClaude},
    {"codex-credential-guard", harnessCredentialGuardTargetCodex},
    {"codex-git-branch-guard", harnessGitBranchGuardTargetCodex},
    {"gemini-credential-guard", harnessCredentialGuardTargetGemini},
    {"gemini-git-branch-guard", harnessGitBranchGuardTargetGemini},
    {"cursor-credential-guard", harnessCredentialGuardTargetCursor},
    {"cursor-git-branch-guard", harnessGitBranchGuardTargetCursor},
    {"copilot-credential-guard", harnessCredentialGuardTargetCopilot},
    {"copilot-git-branch-guard", harnessGitBranchGuardTargetCopilot},
    {"windsurf-credential-guard", harnessCredentialGuardTargetWindsurf},
    {"kiro-credential-guard", harnessCredentialGuardTargetKiro},
    {"kiro-git-branch-guard", harnessGitBranchGuardTargetKiro},
};

}  // namespace

// BuildHarnessTargetIDs walks this list, so its order fixes the order of the generated ids.
const std::vector<std::string>& harnessNames() {
  static const std::vector<std::string> names = {"claude",   "codex",   "gemini",   "antigravity",
                                                 "cursor",   "copilot", "windsurf", "amazonq",
                                                 "opencode", "kiro"};
  return names;
}

std::vector<std::string> buildHarnessTargetIDs() {
  // Five ids come before the loop. Claude's guard ids are listed here, so for claude the loop adds
  // only its -agents and -skills.
  std::vector<std::string> ids = {"claude-skill", "git-branch-guard-script",
                                  "credential-guard-script", "claude-credential-guard",
                                  "claude-git-branch-guard"};
  // For "codex" the loop adds codex-credential-guard, codex-git-branch-guard, codex-agents and
  // codex-skills. For "antigravity" it adds only antigravity-agents and antigravity-skills.
  for (const std::string& name : harnessNames()) {
    if (name == "codex" || name == "gemini" || name == "cursor" || name == "copilot" ||
        name == "kiro") {
      ids.push_back(name + "-credential-guard");
      ids.push_back(name + "-git-branch-guard");
    } else if (name == "windsurf") {
      ids.push_back("windsurf-credential-guard");  // Windsurf has no git-branch guard target
    }
    ids.push_back(name + "-agents");
    ids.push_back(name + "-skills");
  }
  return ids;
}

const std::vector<std::string>& harnessTargetIDs() {
  // Built on first use and kept for the rest of the process.
  static const std::vector<std::string> ids = buildHarnessTargetIDs();
  return ids;
}

std::optional<CatalogTargetID> splitHarnessCatalogTargetID(std::string_view id) {
  // Ids of six bytes or fewer are rejected before any suffix test. After that the suffix alone
  // decides; for example, "kiro-skills" splits into kiro and skills.
  if (id.size() <= 6) return std::nullopt;
  for (std::string_view kind : {std::string_view("agents"), std::string_view("skills")}) {
    const std::string suffix = "-" + std::string(kind);
    if (id.ends_with(suffix))
      return CatalogTargetID{std::string(id.substr(0, id.size() - suffix.size())),
                             std::string(kind)};
  }
  return std::nullopt;
}

Result<UpdateReport> UpdateHarness(const UpdateOptions& options, std::ostream& notices) {
  // A selection error is returned before the home directory or the catalog is resolved.
  VORLANE_TRY(selected, selectDeclaredTargets(harnessTargetIDs(), options.Targets));
  Result<std::string> home_dir = pathguard::Dir();
  if (!home_dir.ok()) return Wrap("resolving home directory", std::move(home_dir).take_error());
  // Lexically only: a home directory that is a link stays one, and the
  // targets' containment checks refuse it.
  const std::string home = path::Clean(*home_dir);
  Result<integrations::Catalog> catalog = integrations::LoadCatalog();
  if (!catalog.ok()) return Wrap("loading integration catalog", std::move(catalog).take_error());

  UpdateReport report{"harness", options.DryRun, {}};
  for (const std::string& id : selected) {
    bool done = false;
    // The fixed table is searched first, so only ids absent from it reach the catalog target.
    for (const FixedTarget& t : kFixedTargets)
      if (t.id == id) {
        report.Targets.push_back(t.run(home, options));
        done = true;
        break;
      }
    if (done) continue;
    // An id that matches neither the table nor a suffix adds no result to the report.
    if (auto split = splitHarnessCatalogTargetID(id))
      report.Targets.push_back(
          harnessCatalogTarget(*catalog, id, split->harness, split->kind, home, options, notices));
  }
  return report;
}

}  // namespace vorlane::update
