#pragma once
// The steps of the scaffold run that lay out the project (1–6), write the
// starting CLAUDE.md (14) and wire the detected harnesses' hooks (17).
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "scaffold/context.h"

namespace vorlane::scaffold {

/// 1: finds the project root (ctx.root); failure: "Scaffold: <cause>".
Status stepProjectRoot(Context& ctx);
/// 2: the nine governance directories.
Status stepLayout(Context& ctx);
/// 3: vault/notes/index.md when absent.
Status stepVaultIndex(Context& ctx);
/// 4: the union-merge rule for the transition log in .gitattributes.
Status stepGitAttributes(Context& ctx);
/// 5: the ignore rule for the branch-link file in .gitignore.
Status stepGitIgnore(Context& ctx);
/// 6: vorlane.yaml written or completed.
Status stepVorlaneConfig(Context& ctx);
/// 14: CLAUDE.md (harness::generateClaudeMD).
Status stepClaudeMD(Context& ctx);
/// 17: hook entries of every harness detected in ctx.cwd; a failure is only
/// a warning on ctx.out.
Status stepDetectedHooks(Context& ctx);

/// Merges the guard and attention hook entries of every harness detected in
/// a project directory; harness::InjectHooksDetected unless a test replaces
/// it. A plain function pointer: set before main without running any code.
extern Status (*injectHooksDetected)(const std::string& dir);

}  // namespace vorlane::scaffold
