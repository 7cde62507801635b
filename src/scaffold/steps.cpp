// Steps 1, 14 and 17 of the scaffold run.
#include "scaffold/steps.h"

#include "harness/claudemd.h"
#include "harness/hooks.h"
#include "project/root.h"

namespace vorlane::scaffold {

// Statically initialised to the harness function, so a test can replace it at any time.
Status (*injectHooksDetected)(const std::string& dir) = harness::InjectHooksDetected;

Status stepProjectRoot(Context& ctx) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("Scaffold", std::move(root).take_error());
  ctx.root = *root;
  return Status::Ok();
}

Status stepClaudeMD(Context& ctx) { return harness::generateClaudeMD(ctx.settings, ctx.out); }

Status stepDetectedHooks(Context& ctx) {
  // When the directory is unknown or no injector is set, there is nothing to do. An injection
  // error is only printed as a warning, and the run still succeeds.
  if (ctx.cwd.empty() || !injectHooksDetected) return Status::Ok();
  if (Status s = injectHooksDetected(ctx.cwd); !s.ok())
    ctx.out << "  ⚠ agent hooks: " << s.error().message << "\n";
  return Status::Ok();
}

}  // namespace vorlane::scaffold
