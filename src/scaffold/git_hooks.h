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

/// How the validate entry goes into a lefthook file's text.
struct LefthookEdit {
  enum Kind {
    kAppend,      ///< no top-level pre-commit key: the caller appends its block
    kReplace,     ///< `text` is the file with the entry inserted
    kNoCommands,  ///< the pre-commit block has no "commands:" line: leave it
  } kind = kAppend;
  std::string text;
};

/// The edit that adds the validate entry running `run` to the lefthook file
/// text `text` (insertLefthookValidate when it has a pre-commit key).
LefthookEdit lefthookEdit(std::string_view text, std::string_view run = "vorlane validate");

/// Prints the warning for a pre-commit block without a "commands:" line
/// (LefthookEdit::kNoCommands): nothing was added.
void warnLefthookNoCommands(std::ostream& out);

/// Makes the husky hook `target` beneath `root`, whose text is `text`, run
/// `vorlane validate`: when `text` does not mention it, appends that line
/// (a new file gets 0755). Prints the "  ✓ .husky/pre-commit — …" line of
/// what it found or did; the error of the write comes back as it is.
Status appendHuskyValidate(const std::string& root, const std::string& target,
                           std::string_view text, std::ostream& out);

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
