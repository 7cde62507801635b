#pragma once
// The validation run: every governance check of the project in one fixed
// order, each rule's findings routed by its effective severity. Also the
// validator's replaceable views of the outside world (clock, working
// directory), which tests stand in for.
#include <chrono>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/runenv.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// The validator's clock (the run's clock). Rules that depend on the date
/// (lenient mode, stale WIP) read it.
inline auto& validatorNow = runenv::now;

/// The validator's working-directory lookup (the run's).
inline auto& validatorGetwd = runenv::getwd;

/// The tagged run itself: anchor, configuration, scope redirects, weakening
/// violations, then the forty steps. A check's error ends the run.
Result<TaggedLists> validateUnfilteredTagged();

/// The untagged run: the same texts in the same order, without the baseline
/// filter and the lenient demotion.
Result<FindingLists> ValidateUnfiltered();

/// The tagged run, then the baseline filter and, while lenient mode lasts,
/// the lenient demotion.
Result<TaggedLists> ValidateTagged();

/// ValidateTagged with the tags dropped.
Result<FindingLists> Validate();

/// The tag of a trace-id finding: the text before its first colon when that
/// text is longer than eight characters and begins with "traceid_", else "".
std::string traceIdTag(const std::string& finding);

}  // namespace vorlane::validator
