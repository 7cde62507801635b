#pragma once
// Rule severities: the built-in table, the configuration on disk, and the
// floor that the origin anchor of the current run sets.
#include <map>
#include <string>
#include <string_view>

namespace vorlane::validator {

/// 0 for exactly "off", 1 for exactly "warning", 2 for any other text.
int severityRank(std::string_view severity);

/// "warning" for the seven rules with a built-in warning severity
/// (note_orphan, adr_file_without_prefix, credential_guard_script_integrity,
/// git_branch_guard_script_integrity, agent_namespace_hidden,
/// req_roadmap_sync, req_done_open_criteria), "error" for every other id.
std::string builtinRuleSeverity(std::string_view rule);

struct originMainAnchor;

/// The effective severity of `rule` under `anchor`, with `diskRules` the
/// configuration's rules (defaults and file entries): for an anchor that is
/// loaded or unavailable the stricter of its floor and the disk value (the
/// floor on a tie), otherwise the disk value.
std::string resolveSeverity(const originMainAnchor& anchor,
                            const std::map<std::string, std::string>& diskRules,
                            std::string_view rule);

/// The effective severity under the process's current origin anchor: when
/// the anchor is loaded or unavailable, never below its floor (the committed
/// `rules:` entry, else the built-in severity); otherwise the disk severity.
std::string ruleSeverity(const std::map<std::string, std::string>& diskRules,
                         std::string_view rule);

}  // namespace vorlane::validator
