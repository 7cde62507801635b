// Windsurf: its rules block in `.windsurfrules`, then the guards in
// `.windsurf/hooks.json`. Windsurf gets no attention entries: the rules
// block tells its users to raise the attention signal by hand.
#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/path.h"
#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/rules.h"
#include "harness/userguards.h"
#include "pathguard/guard.h"

namespace vorlane::harness {

namespace {

nlohmann::json ShownEntry(std::string_view command) {
  return nlohmann::json{{"command", std::string(command)}, {"show_output", true}};
}

Status MergeWindsurf(nlohmann::json& doc) {
  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialCommand();
  const std::string& git = gitBranchCommand();
  if (auto it = hooks.find("pre_run_command"); it != hooks.end())
    for (std::string_view old : {std::string_view("bash scripts/vorlane-git-branch-guard.sh"),
                                 std::string_view(gitBranchInlineCommand()),
                                 std::string_view(gitBranchFailClosedCommand())})
      migrateCursorSimpleCommand(*it, old, git);
  if (Status s = mergeSimpleCommand(hooks, "pre_run_command", git, ShownEntry(git)); !s.ok())
    return s;
  if (!globalCredentialGuardInstalledWindsurf())
    for (const char* event : {"pre_run_command", "pre_write_code"})
      if (Status s = mergeSimpleCommand(hooks, event, cred, ShownEntry(cred)); !s.ok()) return s;
  return Status::Ok();
}

}  // namespace

Status InjectWindsurfHooks(const std::string& dir) {
  Result<std::string> root = pathguard::ResolveRoot(dir);
  if (!root.ok())
    return pathguard::RefuseUnverifiableRoot(path::Join(dir, ".windsurf/hooks.json"), root.error());
  if (Status s = InjectRulesForTool("windsurf", *root); !s.ok()) return s;

  // The per-hook file of older releases, and its folder once empty.
  const std::string old_dir = path::Join(*root, ".windsurf/hooks");
  const std::string old_file = path::Join(old_dir, "vorlane-git-branch-guard.json");
  if (Status s = pathguard::RejectAndReport(*root, old_file); !s.ok()) return s;
  if (Status s = fs::Remove(old_file); !s.ok() && s.error().kind != ErrorKind::kNotExist) return s;
  (void)fs::Remove(old_dir);

  return mergeHookFile(*root, ".windsurf/hooks.json", MergeWindsurf);
}

}  // namespace vorlane::harness
