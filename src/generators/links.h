#pragma once
// The references between a REQ and its roadmap, kept in step: the REQ's
// frontmatter `roadmap` and body "Roadmap:" lines, the roadmap's frontmatter
// `req` and body "REQ:" lines. Warnings go to `err`, confirmations ("✓ …")
// to `out`.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "project/frontmatter.h"

namespace vorlane::generators {

/// `p` with every backslash turned into "/".
std::string forwardSlashes(std::string_view p);

/// The part of `ref` after its last "/", backslashes counting as "/". Two
/// references designate the same document when these are equal.
std::string refBase(std::string_view ref);

/// The path a guard check must examine for `p`, a path taken relative to
/// the working directory `root`: `p` cleaned when absolute, else `root`
/// joined with `p`. So the check looks at the very file that is written.
std::string checkedPath(const std::string& root, std::string_view p);

/// The frontmatter key `req` (any letter case) of `text`.
inline std::string extractFrontmatterReq(std::string_view text) {
  return project::FrontmatterFieldAnyCase(text, "req");
}

/// Whether a frontmatter reference may be overwritten by a link: unless,
/// trimmed, it ends with ".md" ("", "TBD" and comments may).
bool reqRoadmapFMIsFillable(std::string_view value);

/// Whether a body reference may be overwritten: empty, "-", "–", "—" or an
/// HTML comment, once trimmed and stripped of surrounding backticks and
/// quote characters.
bool reqRoadmapBodyIsFillable(std::string_view value);

/// Tells whether a reference value (already trimmed and unquoted) may be
/// replaced.
using RefTest = std::function<bool(std::string_view value)>;

/// A rewritten text, and whether any line changed.
struct RefRewrite {
  std::string text;
  bool changed = false;
};

/// Replaces the references of `text` (CR LF read as LF) by `newValue`:
/// every frontmatter line whose key is `fmKey` (any case) and whose value
/// `fmTest` accepts, and every body line (after the frontmatter closed)
/// whose key is `bodyKey` and whose value `bodyTest` accepts, only the
/// first such body line when `firstBodyOnly`. A line keeps the quoting of
/// its old value; frontmatter values are escaped as YAML reads them.
/// Unchanged lines stay as they were; nothing changes without a "---"
/// line, and no body line is touched while the frontmatter is unclosed.
RefRewrite rewriteREQRoadmapRefWith(std::string_view text, const RefTest& fmTest,
                                    const RefTest& bodyTest, std::string_view fmKey,
                                    std::string_view bodyKey, bool firstBodyOnly,
                                    std::string_view newValue);

/// The REQ's `roadmap`/"Roadmap" references (all body lines) that designate
/// `oldBase`, set to `newValue`.
RefRewrite rewriteREQRoadmapRef(std::string_view text, std::string_view oldBase,
                                std::string_view newValue);

/// The roadmap's `req`/"REQ" references (the first body line only) that
/// designate `oldBase`, set to `newValue`.
RefRewrite rewriteRoadmapREQRef(std::string_view text, std::string_view oldBase,
                                std::string_view newValue);

/// Fills the REQ at `reqPath` (links resolved) with the roadmap path: its
/// fillable references or those already naming the roadmap's file. Does
/// nothing for an empty `reqPath`; a REQ that links another roadmap is left
/// alone with a warning. Prints "✓ linked <REQ file> → <roadmap>" when it
/// wrote. Never fails: problems are warnings.
void linkREQToRoadmap(const std::string& reqPath, const std::string& roadmapPath, std::ostream& out,
                      std::ostream& err);

/// linkREQToRoadmap with the roadmap path's backslashes turned into "/".
void RelinkREQToRoadmap(const std::string& reqPath, const std::string& roadmapPath,
                        std::ostream& out, std::ostream& err);

/// Instead of creating a roadmap that exists already at `roadmapPath`:
/// with a REQ, links both ways when the roadmap's `req` is fillable or
/// names that REQ's file, and warns when it belongs to another REQ; without
/// one, repairs an empty `req` from the single REQ that points to the
/// roadmap. Never fails: problems are warnings.
void reconcileExistingRoadmapLink(const std::string& reqPath, const std::string& roadmapPath,
                                  const config::ProjectConfig& cfg, std::ostream& out,
                                  std::ostream& err);

/// The REQ files (ResolveREQFiles order; none when that fails) that can be
/// read and whose frontmatter `roadmap` is non-empty and designates
/// `roadmapBase`.
std::vector<std::string> findREQsPointingToRoadmap(std::string_view roadmapBase,
                                                   const config::ProjectConfig& cfg);

/// After a roadmap move: every REQ (by base name, then path) whose
/// `roadmap` designates `oldBase` but differs from `newPath` gets its
/// references rewritten to `newPath` ("✓ synced …"). Every REQ is tried;
/// the first failure is returned afterwards.
Status syncREQReferences(std::string_view oldBase, const std::string& newPath, std::ostream& out,
                         std::ostream& err);

/// After a REQ move: the roadmap that the REQ's `roadmap` names (first of
/// roadmapCandidateFiles by file name) gets its `req` and first "REQ:" line
/// set to `newPath` when they designate `reqBase`. A roadmap not found is a
/// warning; read, root and write failures are returned.
Status syncRoadmapREQReference(std::string_view reqText, std::string_view reqBase,
                               const std::string& newPath, std::ostream& out, std::ostream& err);

/// The single roadmap whose frontmatter `req` designates the file of
/// `reqPath` (in by_agent projects, of the same agent), with "/"
/// separators; empty when none or several do.
std::string FindRoadmapLinkingREQ(std::string_view reqPath, const config::ProjectConfig& cfg);

/// The agent namespace of `p`: the element after the last element named
/// like `reqDir`'s base name, when it is one of `agents`; empty otherwise
/// and when no agent is configured.
std::string reqAgentOf(std::string_view p, std::string_view reqDir,
                       const std::vector<std::string>& agents);

}  // namespace vorlane::generators
