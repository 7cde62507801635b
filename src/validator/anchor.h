#pragma once
// The origin anchor: the vorlane.yaml committed at origin's default branch,
// as far as the local clone has fetched it. It sets the floor below which a
// branch cannot weaken a rule. Process-wide, replaced at the start of every
// validation run and read by every severity lookup during it.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "validator/routing.h"

namespace vorlane::validator {

/// How far the anchor could be read. 0 before the first run of the process.
enum originMainAnchorState : int {
  anchorNotLoadedYet = 0,
  anchorNotWorkTree = 1,
  anchorNoOriginRemote = 2,
  anchorUnavailable = 3,
  anchorConfigMissing = 4,
  anchorLoaded = 5,
};

/// The document directories of the committed vorlane.yaml, over the defaults.
struct originMainAnchorDirs {
  std::string reqDir;
  std::string roadmapDir;
  std::vector<std::string> adrDirs;
};

/// One reading of the anchor. Outside anchorLoaded: no rules, no dirs, no ref.
struct originMainAnchor {
  originMainAnchorState state = anchorNotLoadedYet;
  std::map<std::string, std::string> rules;  ///< only the committed `rules:` entries
  std::optional<originMainAnchorDirs> dirs;
  std::string ref;  ///< the remote-tracking ref read, e.g. "origin/main"
};

/// The anchor of the current run (state 0 before the first run).
const originMainAnchor& currentOriginMainAnchor();

/// Makes `anchor` the process's anchor.
void setOriginMainAnchor(originMainAnchor anchor);

/// "origin/main" when fetched, else "origin/master", else the only ref under
/// refs/remotes/origin/ (origin/HEAD ignored); nothing otherwise.
std::optional<std::string> deriveOriginDefaultBranch();

/// The text of vorlane.yaml committed at the default branch and the state
/// reached (the text is empty unless the state is anchorLoaded).
std::pair<std::string, originMainAnchorState> originMainVorlaneYAML();

/// Reads the anchor through git in the current directory.
originMainAnchor loadOriginMainAnchor();

/// The warning the anchor's state adds to a run: the anchor-unavailable text,
/// the configuration-missing text, or nothing.
std::optional<std::string> anchorWarning(originMainAnchorState state);

/// For an unavailable anchor: one violation per `rules:` entry of the working
/// vorlane.yaml that is weaker than the rule's built-in severity, in rule-id
/// order. Nothing when the file cannot be read.
Findings weakeningViolations();

}  // namespace vorlane::validator
