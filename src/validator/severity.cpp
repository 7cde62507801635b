/*
 * Resolves the severity at which a rule runs. The starting point is the on-disk configuration's
 * value. When the origin/main anchor is loaded or unavailable, that value is raised to at least a
 * floor taken from the anchor's rules or the built-in defaults. Severities are compared through
 * severityRank.
 */
#include "validator/severity.h"

#include "config/config.h"
#include "validator/anchor.h"

namespace vorlane::validator {

int severityRank(std::string_view severity) {
  if (severity == "off") return 0;
  if (severity == "warning") return 1;
  // Any value other than "off" and "warning", unknown text included, ranks as an error.
  return 2;
}

std::string builtinRuleSeverity(std::string_view rule) {
  static constexpr std::string_view kWarningRules[] = {
      "note_orphan",
      "adr_file_without_prefix",
      "credential_guard_script_integrity",
      "git_branch_guard_script_integrity",
      "agent_namespace_hidden",
      "req_roadmap_sync",
      "req_done_open_criteria",
  };
  for (std::string_view r : kWarningRules)
    if (r == rule) return "warning";
  // Rules not in the list default to error.
  return "error";
}

namespace {

// The severity `rules` (the configuration's default rules and the file's
// `rules:` entries) give `rule`, else builtinRuleSeverity.
std::string diskSeverityFrom(const std::map<std::string, std::string>& rules,
                             std::string_view rule) {
  auto it = rules.find(std::string(rule));
  if (it != rules.end()) return it->second;
  return builtinRuleSeverity(rule);
}

// The stricter of the floor and the disk value; the floor wins a tie.
std::string atLeast(std::string floor, std::string disk) {
  // For example, floor "warning" with disk "off" gives "warning" (rank 1 over 0), while disk
  // "error" gives "error".
  return severityRank(floor) < severityRank(disk) ? disk : floor;
}

}  // namespace

std::string resolveSeverity(const originMainAnchor& anchor,
                            const std::map<std::string, std::string>& diskRules,
                            std::string_view rule) {
  std::string disk = diskSeverityFrom(diskRules, rule);
  switch (anchor.state) {
    case anchorUnavailable:
      // With the anchor unavailable, the built-in severity is the floor, so the disk configuration
      // cannot lower a rule below it.
      return atLeast(builtinRuleSeverity(rule), std::move(disk));
    case anchorLoaded: {
      auto it = anchor.rules.find(std::string(rule));
      std::string floor = it != anchor.rules.end() ? it->second : builtinRuleSeverity(rule);
      return atLeast(std::move(floor), std::move(disk));
    }
    default:
      // In any other anchor state the disk value stands unchanged.
      return disk;
  }
}

std::string ruleSeverity(const std::map<std::string, std::string>& diskRules,
                         std::string_view rule) {
  return resolveSeverity(currentOriginMainAnchor(), diskRules, rule);
}

}  // namespace vorlane::validator
