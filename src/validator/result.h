#pragma once
// The JSON result of `validate --json` and the ship-gate record.
#include <string>
#include <vector>

#include "validator/routing.h"

namespace vorlane::validator {

/// One finding in the JSON result.
struct RuleItem {
  std::string rule;     ///< the finding's tag ("" when untagged)
  std::string file;     ///< the first double-quoted part of the message, or ""
  std::string message;  ///< the whole finding
};

/// The counts and mode of a result.
struct ValidateSummary {
  int violations = 0;
  int warnings = 0;
  std::string mode;  ///< "lenient" or "strict"
  int exit_code = 0; ///< 1 when there is a violation
};

/// The JSON document of `validate --json`.
struct ValidateResult {
  ValidateSummary summary;
  std::vector<RuleItem> violations;
  std::vector<RuleItem> warnings;
};

/// What the ship governance check reports to the push and ship gate.
struct GovernanceViolation {
  std::vector<std::string> Missing;
  std::vector<std::string> Warnings;
};

/// The item of one finding: "file" is the text between the first pair of
/// double quotes that encloses at least one character.
RuleItem taggedMsgToRuleItem(const std::string& rule, const std::string& message);

/// The result of two tagged lists.
ValidateResult BuildResultTagged(const std::vector<TaggedMsg>& violations,
                                 const std::vector<TaggedMsg>& warnings, bool lenient);

/// `result` as compact JSON (members in their fixed order, empty lists as
/// [], <, > and & escaped), without a final newline.
std::string formatResultJSON(const ValidateResult& result);

}  // namespace vorlane::validator
