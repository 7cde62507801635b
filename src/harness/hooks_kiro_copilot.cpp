// Kiro and GitHub Copilot: hook files that belong to the system alone and
// are regenerated whole at every run.
#include <nlohmann/json.hpp>

#include "harness/guard_commands.h"
#include "harness/hookjson.h"
#include "harness/hooks.h"
#include "harness/userguards.h"

namespace vorlane::harness {

namespace {

using nlohmann::json;

// Kiro hook object: a name, description, trigger event and matcher, with the command nested in an
// action of type "command". Every caller passes literals for the first four fields.
json KiroHook(const char* name, const char* description, const char* trigger, const char* matcher,
              std::string_view command) {
  return json{{"name", name},
              {"description", description},
              {"trigger", trigger},
              {"matcher", matcher},
              {"action", {{"type", "command"}, {"command", std::string(command)}}}};
}

// Copilot attention entries run a script through the `bash` field from cwd "." with timeoutSec 10,
// and carry no matcher, unlike the guard entries.
json CopilotAttention(const char* script) {
  return json{{"type", "command"}, {"bash", script}, {"cwd", "."}, {"timeoutSec", 10}};
}

// Guard entries use the `command` field instead of `bash`, plus a matcher; cwd and timeout are the
// same as for the attention entries.
json CopilotGuard(const char* matcher, const std::string& command) {
  return json{{"type", "command"},
              {"matcher", matcher},
              {"command", command},
              {"cwd", "."},
              {"timeoutSec", 10}};
}

// The document is written as the whole file. Nothing already in it is read or merged, so each run
// replaces whatever the file held.
Status WriteWhole(const std::string& dir, std::string_view rel, const json& doc) {
  VORLANE_TRY(target, prepareHookFile(dir, rel));
  return writeHookDocument(target, doc);
}

}  // namespace

// Kiro uses the POSIX forms of both guard commands. The list holds two attention hooks, then six
// credential hooks (pre and post for shell, read and write) unless a global credential guard is
// installed, then the git branch guard: 9 or 3 entries in that order.
Status InjectKiroHooks(const std::string& dir) {
  const std::string& cred = credentialPosixCommand();
  json hooks = json::array();
  hooks.push_back(KiroHook("vorlane-attention-signal",
                           "Signals vorlane board when agent executes a tool", "PreToolUse", "*",
                           "scripts/vorlane-attention-signal.sh"));
  hooks.push_back(KiroHook("vorlane-attention-cleanup",
                           "Clears vorlane board attention after tool completes", "PostToolUse",
                           "*", "scripts/vorlane-attention-cleanup.sh"));
  if (!globalCredentialGuardInstalledKiro()) {
    hooks.push_back(KiroHook("vorlane-credential-guard-pre",
                             "Blocks/warns on possible plaintext credential materialization "
                             "before a shell command executes",
                             "PreToolUse", "shell", cred));
    hooks.push_back(KiroHook("vorlane-credential-guard-post",
                             "Warns on possible plaintext credential materialization after a "
                             "shell command executes",
                             "PostToolUse", "shell", cred));
    hooks.push_back(KiroHook("vorlane-credential-guard-read-pre",
                             "Blocks/warns on possible plaintext credential materialization "
                             "before a file read",
                             "PreToolUse", "read", cred));
    hooks.push_back(KiroHook("vorlane-credential-guard-read-post",
                             "Warns on possible plaintext credential materialization after a "
                             "file read",
                             "PostToolUse", "read", cred));
    hooks.push_back(KiroHook("vorlane-credential-guard-write-pre",
                             "Blocks/warns on possible plaintext credential materialization "
                             "before a file write",
                             "PreToolUse", "write", cred));
    hooks.push_back(KiroHook("vorlane-credential-guard-write-post",
                             "Warns on possible plaintext credential materialization after a "
                             "file write",
                             "PostToolUse", "write", cred));
  }
  // The git branch guard is appended with no check for a global one, unlike Copilot's below.
  hooks.push_back(KiroHook("vorlane-git-branch-guard",
                           "Blocks disallowed git branch operations before a shell command "
                           "executes",
                           "PreToolUse", "shell", gitBranchPosixCommand()));
  // Kiro's version is the string "v1", while Copilot's document uses the integer 1.
  return WriteWhole(dir, ".kiro/hooks/vorlane-attention.json",
                    json{{"version", "v1"}, {"hooks", std::move(hooks)}});
}

// `pre` starts with the signal and `post` with the cleanup. Without a global credential guard,
// each gains three guard entries (bash, view, create|edit). The git branch guard on bash goes to
// `pre` only, so `pre` holds 1 to 5 entries and `post` 1 or 4.
Status InjectCopilotHooks(const std::string& dir) {
  const std::string& cred = credentialCommand();
  json pre = json::array({CopilotAttention("scripts/vorlane-attention-signal.sh")});
  json post = json::array({CopilotAttention("scripts/vorlane-attention-cleanup.sh")});
  if (!globalCredentialGuardInstalledCopilot())
    for (const char* matcher : {"bash", "view", "create|edit"}) {
      pre.push_back(CopilotGuard(matcher, cred));
      post.push_back(CopilotGuard(matcher, cred));
    }
  if (!globalGitBranchGuardInstalledCopilot())
    pre.push_back(CopilotGuard("bash", gitBranchCommand()));
  return WriteWhole(
      dir, ".github/hooks/vorlane-attention.json",
      json{{"version", 1}, {"hooks", {{"preToolUse", std::move(pre)}, {"postToolUse", std::move(post)}}}});
}

}  // namespace vorlane::harness
