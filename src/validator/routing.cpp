/*
 * Sends each rule's findings into violation or warning lists by the rule's severity. applyRule
 * handles plain texts, and applyRuleTagged goes through routeBySeverity for tagged ones.
 * applyRuleWarnOnlyTagged handles advisory findings that can only warn, and untag strips the tags
 * back off.
 */
#include "validator/routing.h"

#include "validator/severity.h"

namespace vorlane::validator {

void applyRule(const RuleSeverities& rules, std::string_view rule, const Findings& findings, Findings& violations,
               Findings& warnings) {
  // An empty list returns before ruleSeverity is consulted.
  if (findings.empty()) return;
  std::string severity = ruleSeverity(rules, rule);
  if (severity == "off") return;
  // Any severity other than exactly "off" or "warning", such as an unknown word or an empty
  // string, counts as a violation.
  Findings& to = severity == "warning" ? warnings : violations;
  to.insert(to.end(), findings.begin(), findings.end());
}

void routeBySeverity(std::string_view severity, std::string_view rule, const Findings& findings,
                     std::vector<TaggedMsg>& violations, std::vector<TaggedMsg>& warnings) {
  if (severity == "off") return;
  std::vector<TaggedMsg>& to = severity == "warning" ? warnings : violations;
  // The rule is copied into each TaggedMsg so the message owns its tag.
  for (const std::string& f : findings) to.push_back(TaggedMsg{std::string(rule), f});
}

void applyRuleTagged(const RuleSeverities& rules, std::string_view rule, const Findings& findings,
                     std::vector<TaggedMsg>& violations, std::vector<TaggedMsg>& warnings) {
  if (findings.empty()) return;
  routeBySeverity(ruleSeverity(rules, rule), rule, findings, violations, warnings);
}

void applyRuleWarnOnlyTagged(const RuleSeverities& rules, std::string_view rule, const Findings& findings,
                             std::vector<TaggedMsg>& warnings) {
  if (findings.empty()) return;
  // Only "off" is honoured here; every other severity still lands in warnings.
  if (ruleSeverity(rules, rule) == "off") return;
  for (const std::string& f : findings) warnings.push_back(TaggedMsg{std::string(rule), f});
}

Findings untag(const std::vector<TaggedMsg>& msgs) {
  Findings out;
  // Reserved once, since the output has exactly one text per message.
  out.reserve(msgs.size());
  for (const TaggedMsg& m : msgs) out.push_back(m.Msg);
  return out;
}

}  // namespace vorlane::validator
