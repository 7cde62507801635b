// Amazon Q: the default CLI agent `.amazonq/cli-agents/q_cli_default.json`,
// with the guards in their POSIX form and a deny pattern for raw git.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"

namespace vorlane::harness {

namespace {

// Compared by exact text below. A pattern the user has edited in any way counts as different, and
// this one is appended beside it.
constexpr std::string_view kDeniedGit = "^git (commit|push|checkout -b)";

// Set only when the key is missing. Values the user already has, even null, are kept.
Status MergeAmazonQ(nlohmann::json& doc) {
  if (!doc.contains("name")) doc["name"] = "q_cli_default";
  if (!doc.contains("description"))
    doc["description"] =
        "vorlane-managed default agent — wires the credential guard and git branch guard "
        "hooks/denylist. See docs/cli-parity.md.";
  if (!doc.contains("tools")) doc["tools"] = nlohmann::json::array({"*"});

  VORLANE_TRY(hooks_ptr, hooksObject(doc));
  nlohmann::json& hooks = *hooks_ptr;
  const std::string& cred = credentialPosixCommand();
  const std::string& git = gitBranchPosixCommand();
  // Both older forms of the branch guard become the POSIX command first, so the merge below finds
  // it instead of adding a second copy.
  migrateHookCommand(hooks, "preToolUse", "execute_bash", "scripts/vorlane-git-branch-guard.sh",
                     git);
  migrateHookCommand(hooks, "preToolUse", "execute_bash", "vorlane guard git-branch", git);
  if (Status s = mergeEventCommand(hooks, "preToolUse", "execute_bash", git); !s.ok()) return s;
  if (Status s = mergeEventCommand(hooks, "preToolUse", "execute_bash", cred); !s.ok()) return s;
  // No user-level check here: both guards are always merged, and the credential guard also goes on
  // fs_write.
  if (Status s = mergeEventCommand(hooks, "preToolUse", "fs_write", cred); !s.ok()) return s;

  // Each level is created when absent. A value of the wrong kind fails with its dotted path, and
  // the file is not written.
  VORLANE_TRY(settings, objectMember(doc, "toolsSettings", "toolsSettings"));
  VORLANE_TRY(bash, objectMember(*settings, "execute_bash", "toolsSettings.execute_bash"));
  VORLANE_TRY(denied, arrayMember(*bash, "deniedCommands",
                                  "toolsSettings.execute_bash.deniedCommands"));
  // Non-string elements are ignored. A match returns early, so a rerun adds nothing.
  for (const nlohmann::json& d : *denied)
    if (d.is_string() && d.get_ref<const std::string&>() == kDeniedGit) return Status::Ok();
  denied->push_back(std::string(kDeniedGit));
  return Status::Ok();
}

}  // namespace

Status InjectAmazonQHooks(const std::string& dir) {
  return mergeHookFile(dir, ".amazonq/cli-agents/q_cli_default.json", MergeAmazonQ);
}

}  // namespace vorlane::harness
