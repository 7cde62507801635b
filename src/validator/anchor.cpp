/*
 * Reads the vorlane.yaml committed at origin's default branch through git in the current directory
 * and keeps the result process-wide. loadOriginMainAnchor calls originMainVorlaneYAML, which
 * checks the work tree, the origin remote, the branch from deriveOriginDefaultBranch and the
 * committed file in that order. setOriginMainAnchor stores the result in the static that
 * currentOriginMainAnchor returns. When the anchor is unavailable, anchorWarning and
 * weakeningViolations turn that into a warning and into violations.
 */
#include "validator/anchor.h"

#include "base/text.h"
#include "config/readers.h"
#include "project/readcache.h"
#include "validator/git_exec.h"
#include "validator/severity.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

// A function-local static, built on first use in the default anchorNotLoadedYet state, so it can
// be read before any run has stored a value.
originMainAnchor& anchorStore() {
  static originMainAnchor anchor;
  return anchor;
}

}  // namespace

const originMainAnchor& currentOriginMainAnchor() { return anchorStore(); }

void setOriginMainAnchor(originMainAnchor anchor) { anchorStore() = std::move(anchor); }

// Short ref names are listed, and the bare "origin" and "origin/HEAD" entries are dropped. For
// example, refs origin/HEAD and origin/dev give origin/dev; origin/dev and origin/feature give
// nothing.
std::optional<std::string> deriveOriginDefaultBranch() {
  auto out = gitOutput(".", {"for-each-ref", "--format=%(refname:short)", "refs/remotes/origin/"});
  if (!out.ok()) return std::nullopt;
  std::vector<std::string> refs;
  for (const std::string& line : text::Split(text::TrimSpace(*out), "\n")) {
    std::string ref = text::TrimSpace(line);
    if (ref.empty() || ref == "origin" || ref == "origin/HEAD") continue;
    refs.push_back(std::move(ref));
  }
  // origin/main wins over origin/master whatever order git lists them in; only when neither exists
  // does a single remaining ref count.
  for (const char* preferred : {"origin/main", "origin/master"})
    for (const std::string& ref : refs)
      if (ref == preferred) return ref;
  if (refs.size() == 1) return refs.front();
  return std::nullopt;
}

std::pair<std::string, originMainAnchorState> originMainVorlaneYAML() {
  // Each check that fails ends the reading with its own state, so the first missing step decides
  // which state is reported.
  if (!isGitWorktree(".")) return {"", anchorNotWorkTree};
  auto remote = gitCommand(".", {"remote", "get-url", "origin"});
  if (!remote.ok() || remote->exit_code != 0) return {"", anchorNoOriginRemote};
  std::optional<std::string> ref = deriveOriginDefaultBranch();
  if (!ref) return {"", anchorUnavailable};
  auto listed = gitOutput(".", {"ls-tree", *ref, "--", "./vorlane.yaml"});
  // Empty ls-tree output means the branch has no vorlane.yaml; that is reported as config-missing,
  // which is kept apart from unavailable.
  if (!listed.ok() || text::TrimSpace(*listed).empty()) return {"", anchorConfigMissing};
  auto shown = gitOutput(".", {"show", *ref + ":./vorlane.yaml"});
  // A failing show after the file was listed is reported as unavailable.
  if (!shown.ok()) return {"", anchorUnavailable};
  return {std::move(*shown), anchorLoaded};
}

originMainAnchor loadOriginMainAnchor() {
  originMainAnchor anchor;
  auto [content, state] = originMainVorlaneYAML();
  anchor.state = state;
  if (state != anchorLoaded) return anchor;
  // The branch is worked out a second time, with fresh git calls, to fill in the ref.
  anchor.ref = deriveOriginDefaultBranch().value_or("");
  config::ProjectDirs dirs = config::ParseDirsFromContent(content);
  anchor.dirs = originMainAnchorDirs{dirs.REQDir, dirs.RoadmapDir, dirs.ADRDirs};
  anchor.rules = config::ParseRulesFromContent(content);
  return anchor;
}

std::optional<std::string> anchorWarning(originMainAnchorState state) {
  if (state == anchorUnavailable)
    return std::string(
        "severity anchor unavailable: no refs found under refs/remotes/origin/ — ensure the "
        "workflow runs a git fetch for the default branch (e.g. git fetch --depth=1 --no-tags "
        "origin +refs/heads/main:refs/remotes/origin/main) before vorlane validate; rule "
        "severities that are lower in vorlane.yaml than their built-in defaults are overridden "
        "to prevent bypass");
  if (state == anchorConfigMissing)
    return std::string(
        "origin/main:./vorlane.yaml not found — rule severities resolved from disk only "
        "(expected for a PR that adds vorlane.yaml for the first time; not a failure)");
  return std::nullopt;
}

// Reads the working-tree config, not the committed one. Each rule whose severity ranks below its
// built-in default gives one violation; an equal or stronger severity gives none.
Findings weakeningViolations() {
  auto content = project::readRegularFile(std::string(project::kConfigFile));
  if (!content.ok()) return {};
  Findings out;
  for (const auto& [rule, value] : config::ParseRulesFromContent(*content)) {
    std::string builtin = builtinRuleSeverity(rule);
    if (severityRank(value) >= severityRank(builtin)) continue;
    out.push_back("severity anchor unavailable and vorlane.yaml weakens rule " + rule +
                  " below built-in default (" + builtin + " → " + value + "): " +
                  "commit the fetch step (vorlane-gate.yml / vorlane-validate.yml) to activate "
                  "the anchor, or remove the rules: override to restore default severity");
  }
  return out;
}

}  // namespace vorlane::validator
