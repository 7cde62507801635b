#pragma once
// The targets of the home-directory update, one function per target. Each
// takes the home directory (cleaned, links not resolved) and the options,
// and returns its one result; no target returns an error.
#include <iosfwd>
#include <string>
#include <string_view>

#include "integrations/catalog.h"
#include "update/report.h"

namespace vorlane::update {

/// The Claude compatibility skill text, written as
/// ~/.claude/skills/vorlane/SKILL.md.
std::string_view claudeSkillTemplate();

/// ~/.claude/skills/vorlane/SKILL.md: missing unless install-missing.
TargetResult harnessClaudeSkillTarget(const std::string& home, const UpdateOptions& options);
/// ~/.vorlane/scripts/vorlane-git-branch-guard.sh, written whenever it
/// differs (never missing); mode 0755 even when it already matches.
TargetResult harnessGitBranchGuardScriptTarget(const std::string& home,
                                               const UpdateOptions& options);
/// ~/.vorlane/scripts/vorlane-credential-guard.sh, likewise.
TargetResult harnessCredentialGuardScriptTarget(const std::string& home,
                                                const UpdateOptions& options);

/// The guard hook entries in the harnesses' user-level hook files: older
/// command forms rewritten, the current form merged, the file written back
/// in the system's JSON form when its bytes change.
TargetResult harnessCredentialGuardTargetClaude(const std::string& home,
                                                const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetClaude(const std::string& home,
                                               const UpdateOptions& options);
TargetResult harnessCredentialGuardTargetCodex(const std::string& home,
                                               const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetCodex(const std::string& home,
                                              const UpdateOptions& options);
TargetResult harnessCredentialGuardTargetGemini(const std::string& home,
                                                const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetGemini(const std::string& home,
                                               const UpdateOptions& options);
TargetResult harnessCredentialGuardTargetCursor(const std::string& home,
                                                const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetCursor(const std::string& home,
                                               const UpdateOptions& options);
TargetResult harnessCredentialGuardTargetCopilot(const std::string& home,
                                                 const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetCopilot(const std::string& home,
                                                const UpdateOptions& options);
TargetResult harnessCredentialGuardTargetWindsurf(const std::string& home,
                                                  const UpdateOptions& options);
/// The two Kiro files belong to the system alone and are written whole.
TargetResult harnessCredentialGuardTargetKiro(const std::string& home,
                                              const UpdateOptions& options);
TargetResult harnessGitBranchGuardTargetKiro(const std::string& home, const UpdateOptions& options);

/// The user-scope agents or skills (`kind`) of one harness, through its
/// default surface: outdated files updated, missing ones installed only with
/// install-missing, hand-modified ones left alone. The models notice, when
/// there is one, goes to `notices`.
TargetResult harnessCatalogTarget(const integrations::Catalog& catalog, const std::string& id,
                                  const std::string& harness, const std::string& kind,
                                  const std::string& home, const UpdateOptions& options,
                                  std::ostream& notices);

}  // namespace vorlane::update
