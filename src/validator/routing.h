#pragma once
// Findings and how they are routed into violations and warnings by their
// rule's effective severity. Every rule check's results pass through here.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::validator {

/// The configuration's rule severities (rule id → severity text): the
/// built-in defaults and the file's `rules:` entries.
using RuleSeverities = std::map<std::string, std::string>;

/// One line of text reported by a check.
using Findings = std::vector<std::string>;

/// A finding with the rule id that produced it ("origin_main_anchor" for the
/// origin anchor's findings, empty for untagged ones).
struct TaggedMsg {
  std::string Rule;
  std::string Msg;
  bool operator==(const TaggedMsg&) const = default;
};

/// Violations and warnings as texts.
struct FindingLists {
  Findings violations;
  Findings warnings;
};

/// Violations and warnings with their tags.
struct TaggedLists {
  std::vector<TaggedMsg> violations;
  std::vector<TaggedMsg> warnings;
};

/// Routes `findings` of `rule` by its effective severity under `rules` and
/// the run's origin anchor: nothing happens for an empty list (the
/// severity is not looked up); otherwise an effective severity of exactly
/// "off" drops them, exactly "warning" appends them to `warnings`, any other
/// value to `violations`, in their order.
void applyRule(const RuleSeverities& rules, std::string_view rule, const Findings& findings, Findings& violations,
               Findings& warnings);

/// applyRule for the tagged run: each finding becomes a TaggedMsg of `rule`.
void applyRuleTagged(const RuleSeverities& rules, std::string_view rule, const Findings& findings,
                     std::vector<TaggedMsg>& violations, std::vector<TaggedMsg>& warnings);

/// Advisory findings: dropped when `rule` is exactly "off", otherwise each
/// appended to `warnings` as a TaggedMsg of `rule`, whatever the severity says.
void applyRuleWarnOnlyTagged(const RuleSeverities& rules, std::string_view rule, const Findings& findings,
                             std::vector<TaggedMsg>& warnings);

/// Routes `findings` by an already resolved `severity`: exactly "off" drops
/// them, exactly "warning" appends them to `warnings`, anything else to
/// `violations`.
void routeBySeverity(std::string_view severity, std::string_view rule, const Findings& findings,
                     std::vector<TaggedMsg>& violations, std::vector<TaggedMsg>& warnings);

/// The texts of `msgs`, in order.
Findings untag(const std::vector<TaggedMsg>& msgs);

}  // namespace vorlane::validator
