#pragma once
// The project layout the scaffold lays down: the governance directories,
// the knowledge-vault index, the union-merge rule for the transition log in
// .gitattributes and the ignore rule for the branch-link file in .gitignore.
// Each writer finds the project root itself, checks every target beneath it
// with the path guard, and only ever extends what the user already has.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::scaffold {

/// The nine directories of the layout, in the order they are created,
/// whatever vorlane.yaml configures.
const std::vector<std::string>& scaffoldDirs();

/// The vault index written when vault/notes/index.md is absent.
extern const std::string_view kVaultIndex;

/// The comment and rule block for .gitattributes.
extern const std::string_view kGitAttributesBlock;

/// Creates scaffoldDirs beneath `root` (mode 0755, parents included),
/// printing "  ✓ <dir>" for each; the first refusal or failure ("creating
/// <dir>: <cause>") ends it.
Status createLayout(const std::string& root, std::ostream& out);

/// Writes vault/notes/index.md when it is absent.
Status generateVaultIndex(std::ostream& out);

/// True when some rule line of `text` (trimmed, not blank, not a comment)
/// has ".vorlane-log" as its first field, whatever attributes follow.
bool hasGitAttributesRule(std::string_view text);

/// Creates .gitattributes with the block, or appends the block when no rule
/// for the transition log exists.
Status generateGitAttributes(std::ostream& out);

/// The roadmap directory vorlane.yaml in the project root configures, as
/// written; the default "docs/roadmaps" when the file cannot be read.
std::string effectiveRoadmapDir(const std::string& root);

/// The .gitignore block naming the branch-link file under `roadmap_dir`
/// (one trailing "/" dropped); ends with a newline.
std::string gitIgnoreBlock(std::string_view roadmap_dir);

/// True when some rule line of `text` names .vorlane-branch-links.json
/// as its last path element, negated, anchored or with a trailing "/".
bool hasGitIgnoreRule(std::string_view text);

/// Creates .gitignore with the block, or appends the block when no rule
/// for the branch-link file exists.
Status generateGitIgnore(std::ostream& out);

/// Adds `addition` to the end of the file `rel` beneath `root` that held
/// `existing` when it was read: a line feed first when `existing` is not
/// empty and lacks a final one. An append write, so what the file held is
/// never rewritten, even on a full disk.
Status appendToFile(const std::string& root, const std::string& rel, std::string_view existing,
                    std::string_view addition);

/// A failed write (not Ok) as "<what>: <cause>"; a refusal of the path
/// guard is returned as it came, since the guard has already said why.
Error wrapWrite(const std::string& what, Status s);

}  // namespace vorlane::scaffold
