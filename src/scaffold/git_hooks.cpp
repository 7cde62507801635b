/*
 * Installs the gate and the commit-message check into a project's git hooks for husky or lefthook,
 * adding to hook files the user already has instead of replacing them. For husky, pre-commit is
 * written whole when absent or unchanged; otherwise "vorlane validate" is appended to it. The
 * husky commit-msg hook is written only when absent or unchanged. For lefthook,
 * lefthookValidatePresent and lefthookEdit edit lefthook.yml, tracking its top-level pre-commit
 * block with PreCommitBlock. The commit-msg section is appended when missing, beside a script of
 * its own. File writes go through pathguard::WriteInPlace under the root from project::Root.
 */
#include "scaffold/git_hooks.h"

#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "scaffold/config_writer.h"
#include "scaffold/layout.h"
#include "scaffold/writes.h"

namespace vorlane::scaffold {

// Sources husky's helper from the _ directory beside the hook, then runs the gate;
// generateHuskyHook compares an existing hook with this exact text to decide whether it may
// overwrite it.
std::string_view huskyPreCommitText() {
  return "#!/usr/bin/env sh\n"
         ". \"$(dirname -- \"$0\")/_/husky.sh\"\n"
         "\n"
         "vorlane validate\n";
}

std::string_view lefthookPreCommitBlock() {
  return "pre-commit:\n"
         "  commands:\n"
         "    vorlane-validate:\n"
         "      run: vorlane validate\n";
}

std::string_view commitMsgScriptText() {
  return "#!/bin/sh\n"
         "# vorlane: require REQ reference in feat/* and fix/* branches\n"
         "BRANCH=$(git symbolic-ref --short HEAD 2>/dev/null || echo \"\")\n"
         "case \"$BRANCH\" in\n"
         "  feat/*|fix/*)\n"
         "    if ! grep -qE '^(REQ|req): ' \"$1\"; then\n"
         "      echo \"ERROR: Commits in feat/* and fix/* branches require a REQ reference.\"\n"
         "      echo \"  Add to commit body: REQ: REQ-YYYY-MM-DD-your-req-slug\"\n"
         "      exit 1\n"
         "    fi\n"
         "    ;;\n"
         "esac\n"
         "exit 0\n";
}

// Opens with a blank line because it is appended as it is to lefthook.yml; the script key names
// the file written under .lefthook/commit-msg.
std::string_view lefthookCommitMsgBlock() {
  return "\n"
         "commit-msg:\n"
         "  scripts:\n"
         "    \"vorlane-req-check.sh\":\n"
         "      runner: sh\n";
}

namespace {

constexpr std::string_view kHuskyPreCommit = ".husky/pre-commit";
constexpr std::string_view kHuskyCommitMsg = ".husky/commit-msg";
constexpr std::string_view kLefthookFile = "lefthook.yml";
constexpr std::string_view kLefthookScriptDir = ".lefthook/commit-msg";
constexpr std::string_view kLefthookScript = ".lefthook/commit-msg/vorlane-req-check.sh";

/// Follows which lines of a lefthook.yml lie inside its top-level
/// pre-commit block: an unindented, non-comment line opens the block when
/// it is exactly "pre-commit:" and closes it otherwise; blank, indented and
/// comment lines leave the state as it is.
struct PreCommitBlock {
  bool inside = false;
  // Example: the lines "pre-commit:", "  commands:", "post-merge:" leave the state inside, inside,
  // then outside; "pre-commit :" does not open the block.
  void see(std::string_view line) {
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '#')
      inside = line == "pre-commit:";
  }
};

std::string_view trimBlanks(std::string_view s) { return text::TrimSpaceView(s); }

}  // namespace

bool lefthookValidatePresent(std::string_view text) {
  PreCommitBlock block;
  for (std::string_view line : text::Split(text, "\n")) {
    block.see(line);
    if (!block.inside) continue;
    std::string_view t = trimBlanks(line);
    // Drops a trailing " #" comment, so "vorlane-validate:   # gate" still counts; a matching line
    // anywhere in the block counts, whatever its depth.
    if (size_t c = t.find(" #"); c != std::string_view::npos) t = trimBlanks(t.substr(0, c));
    if (t == "vorlane-validate:") return true;
  }
  return false;
}

std::optional<std::string> insertLefthookValidate(std::string_view text, std::string_view run) {
  std::vector<std::string> lines = text::Split(text, "\n");
  PreCommitBlock block;
  for (size_t i = 0; i < lines.size(); ++i) {
    block.see(lines[i]);
    // The first "commands:" line inside the block, at any indentation, gets the two new lines
    // right after it, with fixed four- and six-blank indents.
    if (block.inside && trimBlanks(lines[i]) == "commands:") {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   {"    vorlane-validate:", "      run: " + std::string(run)});
      return text::Join(lines, "\n");
    }
  }
  return std::nullopt;
}

LefthookEdit lefthookEdit(std::string_view text, std::string_view run) {
  // With no top-level pre-commit key the edit stays default, and generateLefthookHook appends a
  // whole block. A key written "pre-commit :" counts as present here, but it opens no block for
  // the insert, so it ends as kNoCommands.
  if (!presentTopLevelKeys(text).count("pre-commit")) return {};
  std::optional<std::string> inserted = insertLefthookValidate(text, run);
  if (!inserted) return {LefthookEdit::kNoCommands, ""};
  return {LefthookEdit::kReplace, std::move(*inserted)};
}

void warnLefthookNoCommands(std::ostream& out) {
  out << "  ⚠ lefthook.yml: pre-commit block has no 'commands:' section — vorlane-validate "
         "not added\n";
}

Status appendHuskyValidate(const std::string& root, const std::string& target,
                           std::string_view text, std::ostream& out) {
  // Any occurrence of "vorlane validate" in the text leaves the file as it is.
  if (text::Contains(text, "vorlane validate")) {
    out << "  ✓ " << kHuskyPreCommit << " — vorlane validate já presente\n";
    return Status::Ok();
  }
  // The leading line feed puts the command on a line of its own even when the hook's last line
  // lacks one.
  if (Status s = pathguard::WriteInPlace(root, target, "\nvorlane validate\n", 0755,
                                         pathguard::WriteMode::kAppend);
      !s.ok())
    return s;
  out << "  ✓ " << kHuskyPreCommit << " — vorlane validate injetado\n";
  return Status::Ok();
}

Status generateGitHooks(const harness::ScaffoldConfig& cfg, std::ostream& out) {
  if (cfg.Hooks == "husky") return generateHuskyHook(out);
  if (cfg.Hooks == "lefthook") return generateLefthookHook(out);
  return Status::Ok();
}

Status generateHuskyHook(std::ostream& out) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateHuskyHook", std::move(root).take_error());
  // The directory is made before the read so that the write below has a parent.
  if (Status s = ensureDir(*root, ".husky"); !s.ok()) return s;
  const std::string target = path::Join(*root, kHuskyPreCommit);
  Result<std::optional<std::string>> existing = readIfPresent(*root, target);
  if (!existing.ok())
    return wrapWrite("reading " + std::string(kHuskyPreCommit), std::move(existing).take_error());

  // Absent, or still exactly the generated text: the hook is written whole with mode 0755.
  if (!existing->has_value() || **existing == huskyPreCommitText()) {
    if (Status s = pathguard::WriteInPlace(*root, target, huskyPreCommitText(), 0755,
                                           pathguard::WriteMode::kTruncate);
        !s.ok())
      return wrapWrite("writing husky hook", std::move(s));
    out << "  ✓ " << kHuskyPreCommit << "\n";
    return Status::Ok();
  }
  // The user's own hook: keep it, and make sure it runs the gate.
  if (Status s = appendHuskyValidate(*root, target, **existing, out); !s.ok())
    return wrapWrite("writing husky hook", std::move(s));
  return Status::Ok();
}

Status generateLefthookHook(std::ostream& out) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateLefthookHook", std::move(root).take_error());
  const std::string target = path::Join(*root, kLefthookFile);
  Result<std::optional<std::string>> existing = readIfPresent(*root, target);
  if (!existing.ok())
    return wrapWrite("reading " + std::string(kLefthookFile), std::move(existing).take_error());
  const std::string text = existing->value_or("");
  // Also true when the user added the entry themselves; the file is then left alone and nothing is
  // printed.
  if (lefthookValidatePresent(text)) return Status::Ok();

  Status written;
  LefthookEdit edit = lefthookEdit(text);
  if (edit.kind == LefthookEdit::kNoCommands) {
    warnLefthookNoCommands(out);
    return Status::Ok();
  }
  if (edit.kind == LefthookEdit::kReplace) {
    // A line in the middle changes: the new text replaces the file through a
    // temporary file, keeping its mode.
    written = pathguard::WriteInPlace(*root, target, edit.text, 0644,
                                      pathguard::WriteMode::kTruncate);
  } else {
    std::string addition;
    // An empty or absent file gets the block alone. A text ending in a line feed gets one blank
    // line before the block, and one without a line feed gets two.
    if (!text.empty()) addition = text.back() == '\n' ? "\n" : "\n\n";
    addition += lefthookPreCommitBlock();
    written = pathguard::WriteInPlace(*root, target, addition, 0644, pathguard::WriteMode::kAppend);
  }
  if (!written.ok()) return wrapWrite("writing lefthook config", std::move(written));
  out << "  ✓ lefthook.yml\n";
  return Status::Ok();
}

namespace {

Status huskyCommitMsg(const std::string& root, std::ostream& out) {
  if (Status s = ensureDir(root, ".husky"); !s.ok())
    return wrapWrite("creating .husky", std::move(s));
  const std::string target = path::Join(root, kHuskyCommitMsg);
  Result<std::optional<std::string>> existing = readIfPresent(root, target);
  if (!existing.ok())
    return wrapWrite("reading " + std::string(kHuskyCommitMsg), std::move(existing).take_error());
  // A user's own commit-msg hook is never changed; only a file that still holds the generated text
  // is rewritten.
  if (existing->has_value() && **existing != commitMsgScriptText()) {
    out << "  ⚠ " << kHuskyCommitMsg
        << ": existing hook kept — REQ reference check not written\n";
    return Status::Ok();
  }
  if (Status s = pathguard::WriteInPlace(root, target, commitMsgScriptText(), 0755,
                                         pathguard::WriteMode::kTruncate);
      !s.ok())
    return wrapWrite("writing husky commit-msg hook", std::move(s));
  out << "  ✓ " << kHuskyCommitMsg << "\n";
  return Status::Ok();
}

Status lefthookCommitMsg(const std::string& root, std::ostream& out) {
  const std::string scriptDir = path::Join(root, kLefthookScriptDir);
  // Checked before anything is written, since the directory is created only further down.
  if (Status s = pathguard::RejectAndReport(root, scriptDir); !s.ok()) return s;
  const std::string config = path::Join(root, kLefthookFile);
  Result<std::optional<std::string>> existing = readIfPresent(root, config);
  if (!existing.ok())
    return wrapWrite("reading " + std::string(kLefthookFile), std::move(existing).take_error());
  // Any "commit-msg:" anywhere in the text stops the block from being appended.
  if (!text::Contains(existing->value_or(""), "commit-msg:")) {
    if (Status s = pathguard::WriteInPlace(root, config, lefthookCommitMsgBlock(), 0644,
                                           pathguard::WriteMode::kAppend);
        !s.ok())
      return wrapWrite("writing lefthook.yml commit-msg section", std::move(s));
  }
  if (Status s = ensureDir(root, kLefthookScriptDir); !s.ok())
    return wrapWrite("creating " + std::string(kLefthookScriptDir), std::move(s));
  // The script itself is rewritten on every run, whatever the section already held.
  if (Status s = pathguard::WriteInPlace(root, path::Join(root, kLefthookScript),
                                         commitMsgScriptText(), 0755,
                                         pathguard::WriteMode::kTruncate);
      !s.ok())
    return wrapWrite("writing lefthook commit-msg script", std::move(s));
  out << "  ✓ " << kLefthookScript << "\n";
  return Status::Ok();
}

}  // namespace

Status generateCommitMsgHook(const harness::ScaffoldConfig& cfg, std::ostream& out) {
  // Both early returns come before project::Root, so a root error can arise only when a hook is to
  // be written.
  if (!cfg.RequireReqInCommit) return Status::Ok();
  if (cfg.Hooks != "husky" && cfg.Hooks != "lefthook") return Status::Ok();
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateCommitMsgHook", std::move(root).take_error());
  if (cfg.Hooks == "husky") return huskyCommitMsg(*root, out);
  return lefthookCommitMsg(*root, out);
}

}  // namespace vorlane::scaffold
