/*
 * Turns tagged findings into the `validate --json` result and writes it out. BuildResultTagged
 * maps each violation and warning through taggedMsgToRuleItem, then fills in the counts, the mode
 * label and the exit code. formatResultJSON writes summary, violations and warnings in that fixed
 * order, using insertion-ordered JSON objects.
 */
#include "validator/result.h"

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace vorlane::validator {

RuleItem taggedMsgToRuleItem(const std::string& rule, const std::string& message) {
  RuleItem item{rule, "", message};
  // The leftmost run of one or more non-quote characters between two quotes.
  size_t open = message.find('"');
  while (open != std::string::npos) {
    size_t close = message.find('"', open + 1);
    // A lone quote with no partner ends the search and leaves file empty.
    if (close == std::string::npos) break;
    if (close > open + 1) {
      item.file = message.substr(open + 1, close - open - 1);
      break;
    }
    // An empty pair moves on, its closing quote becoming the next opening: in `""x"y"` the pair
    // 0–1 is empty, so open becomes 1 and the pair 1–3 gives "x".
    open = close;
  }
  return item;
}

ValidateResult BuildResultTagged(const std::vector<TaggedMsg>& violations,
                                 const std::vector<TaggedMsg>& warnings, bool lenient) {
  ValidateResult r;
  for (const TaggedMsg& m : violations) r.violations.push_back(taggedMsgToRuleItem(m.Rule, m.Msg));
  for (const TaggedMsg& m : warnings) r.warnings.push_back(taggedMsgToRuleItem(m.Rule, m.Msg));
  r.summary.violations = static_cast<int>(violations.size());
  r.summary.warnings = static_cast<int>(warnings.size());
  r.summary.mode = lenient ? "lenient" : "strict";
  // Only violations decide the exit code; any number of warnings, in either mode, keeps it 0.
  r.summary.exit_code = violations.empty() ? 0 : 1;
  return r;
}

namespace {

// Each item prints as rule, file, message in that order; an empty vector still prints as [].
nlohmann::ordered_json itemsJSON(const std::vector<RuleItem>& items) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RuleItem& it : items) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["rule"] = it.rule;
    o["file"] = it.file;
    o["message"] = it.message;
    list.push_back(std::move(o));
  }
  return list;
}

}  // namespace

std::string formatResultJSON(const ValidateResult& result) {
  nlohmann::ordered_json summary = nlohmann::ordered_json::object();
  summary["violations"] = result.summary.violations;
  summary["warnings"] = result.summary.warnings;
  summary["mode"] = result.summary.mode;
  summary["exit_code"] = result.summary.exit_code;
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["summary"] = std::move(summary);
  doc["violations"] = itemsJSON(result.violations);
  doc["warnings"] = itemsJSON(result.warnings);
  return json::Write(doc, json::Style{/*indent=*/false, /*escape_html=*/true});
}

}  // namespace vorlane::validator
