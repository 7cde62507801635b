#pragma once
// The git hooks the scaffold installs through the project's hook manager:
// `vorlane validate` before each commit (husky or lefthook), and, when asked,
// a commit-message check that demands a REQ reference on feat/ and fix/
// branches. What the user already wrote in a hook file is kept.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

/// .husky/pre-commit as the scaffold writes it.
std::string_view huskyPreCommitText();

/// The pre-commit block added to a lefthook.yml without a pre-commit key.
std::string_view lefthookPreCommitBlock();

/// The commit-message check (husky's commit-msg hook and lefthook's
/// vorlane-req-check.sh): on a feat/* or fix/* branch the message needs a
/// line starting with "REQ: " or "req: ".
std::string_view commitMsgScriptText();

/// The commit-msg block appended to lefthook.yml (it starts with a line
/// feed).
std::string_view lefthookCommitMsgBlock();

/// True when a line inside the top-level pre-commit block of a lefthook.yml
/// text reads "vorlane-validate:" (trimmed, a trailing " #" comment cut), at
/// any depth.
bool lefthookValidatePresent(std::string_view text);

/// `text` with "    vorlane-validate:" and "      run: " + `run` inserted
/// right after the first "commands:" line of its top-level pre-commit block,
/// every other byte unchanged; nothing when the block has no such line (or
/// never opens: "pre-commit:" must stand alone on its line).
std::optional<std::string> insertLefthookValidate(std::string_view text,
                                                  std::string_view run = "vorlane validate");

/// By `cfg.Hooks`: "husky" → generateHuskyHook, "lefthook" →
/// generateLefthookHook, anything else → nothing.
Status generateGitHooks(const harness::ScaffoldConfig& cfg, std::ostream& out);

/// Writes .husky/pre-commit. An existing hook that differs is kept: when it
/// does not run `vorlane validate` yet, that line is appended.
Status generateHuskyHook(std::ostream& out);

/// Adds the validate command to lefthook.yml's pre-commit block, or appends
/// the block; never rewrites what the file holds otherwise.
Status generateLefthookHook(std::ostream& out);

/// The commit-message check, only when `cfg.RequireReqInCommit`: husky's
/// .husky/commit-msg (an existing hook that differs is kept, with a warning),
/// or lefthook's script and, once, its commit-msg block in lefthook.yml.
Status generateCommitMsgHook(const harness::ScaffoldConfig& cfg, std::ostream& out);

}  // namespace vorlane::scaffold
