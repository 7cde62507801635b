/*
 * Compares installed guard scripts byte for byte with the templates this build generates, in the
 * project and under the home directory, and reports when the credential guard mode committed as
 * block at HEAD no longer resolves to block in the working copy. A missing script is never a
 * finding; any other read error is. The downgrade check fetches HEAD's vorlane.yaml through git,
 * runs the same line scan on it and on the current file, and stays silent whenever HEAD does not
 * say block.
 */
#include "validator/guard_scripts.h"

#include <fmt/format.h>

#include "base/error.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/home.h"
#include "project/readcache.h"
#include "validator/checks.h"
#include "validator/git_exec.h"
#include "hookspec/forms.h"
#include "hookspec/scripts.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

// Used both when vorlane.yaml is gone and when its mode is no longer block.
constexpr std::string_view kDowngradeMessage =
    "vorlane.yaml sets credential_guard.mode: block at the git HEAD commit, but the current file "
    "does not resolve to block \xe2\x80\x94 if this was intentional, commit the change; otherwise "
    "investigate before treating the credential guard as active";

// The project part of a script-integrity rule: `rel` read below the working
// directory and compared byte for byte with `want`.
Findings ProjectScriptIntegrity(const std::string& rel, std::string_view want) {
  Result<std::string> got = project::readRegularFile(rel);
  if (!got.ok()) {
    // An absent script gives no finding from this rule.
    if (got.error().Is(ErrorKind::kNotExist)) return {};
    return {
        fmt::format("{} could not be read \xe2\x80\x94 vorlane cannot tell whether this script "
                    "matches the template it should; fix the file, or run `vorlane update` "
                    "to regenerate it",
                    rel)};
  }
  // Exact equality: any difference, even a trailing newline, is reported.
  if (*got == want) return {};
  return {
      fmt::format("{} content diverges from the template this version of vorlane generates "
                  "\xe2\x80\x94 if you did not edit this file by hand, run `vorlane update` to "
                  "regenerate it",
                  rel)};
}

// Strips any run of single or double quotes from each end independently, so "'Block'" gives Block
// and an unbalanced "x' loses both marks too.
std::string TrimQuotes(std::string_view s) {
  auto is_quote = [](char c) { return c == '"' || c == '\''; };
  while (!s.empty() && is_quote(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_quote(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

Result<Findings> validateCredentialGuardScriptIntegrity() {
  return ProjectScriptIntegrity("scripts/vorlane-credential-guard.sh",
                                hookspec::credentialGuardScriptTemplate());
}

Result<Findings> validateGitBranchGuardScriptIntegrity() {
  return ProjectScriptIntegrity("scripts/vorlane-git-branch-guard.sh",
                                hookspec::gitBranchGuardScriptTemplate());
}

Result<Findings> validateGuardGlobalScriptIntegrity(std::string_view scriptName,
                                                    std::string_view templateText) {
  Result<std::string> home = pathguard::Dir();
  // A failed or empty home lookup skips the global check rather than returning an error.
  if (!home.ok() || home->empty()) return Findings{};
  const std::string full = path::Join({*home, ".vorlane", "scripts", scriptName});
  Result<std::string> got = project::readRegularFile(full);
  if (!got.ok()) {
    if (got.error().Is(ErrorKind::kNotExist)) return Findings{};
    return Findings{fmt::format(
        "{} (global scope) could not be read \xe2\x80\x94 vorlane cannot tell whether this script "
        "matches the template it should; fix the file, or run `vorlane update harness` to "
        "regenerate it",
        full)};
  }
  if (*got == templateText) return Findings{};
  return Findings{fmt::format(
      "{} (global scope) content diverges from the template this version of vorlane generates "
      "\xe2\x80\x94 if you did not edit this file by hand, run `vorlane update harness` to "
      "regenerate it",
      full)};
}

std::optional<std::string> extractCredentialGuardMode(std::string_view yaml) {
  std::vector<std::string> lines = text::Split(yaml, "\n");
  size_t start = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind at position 0 is a prefix test, so the key must start in the first column.
    if (lines[i].rfind("credential_guard:", 0) == 0) {
      start = i;
      break;
    }
  }
  if (start == lines.size()) return std::nullopt;
  // Looks at the key line itself and the next five; the key line is a candidate too, so
  // credential_guard: {mode: block} is returned whole.
  for (size_t i = start; i < lines.size() && i < start + 6; ++i) {
    std::string line = text::TrimSpace(lines[i]);
    if (!text::Contains(line, "mode:")) continue;
    // A line holding mode: anywhere else, like an inline map, is kept entire rather than cut after
    // the key.
    std::string value = line.rfind("mode:", 0) == 0 ? line.substr(5) : line;
    value = text::TrimSpace(value);
    // Everything from the first # is dropped, so a line # mode: block becomes the empty string and
    // ends the scan.
    if (size_t hash = value.find('#'); hash != std::string::npos)
      value = text::TrimSpace(value.substr(0, hash));
    return TrimQuotes(value);
  }
  return std::nullopt;
}

std::optional<std::string> headVorlaneYAML() {
  if (!isGitWorktree(".")) return std::nullopt;
  // A repository with no commit has no HEAD to read; checking first returns nothing without
  // running git show.
  if (!gitOutput(".", {"rev-parse", "--verify", "HEAD"}).ok()) return std::nullopt;
  // The ./ makes git resolve the path against the current directory instead of the repository top.
  Result<std::string> text = gitOutput(".", {"show", "HEAD:./vorlane.yaml"});
  if (!text.ok()) return std::nullopt;
  return std::move(*text);
}

Result<Findings> validateCredentialGuardModeDowngrade() {
  std::optional<std::string> head = headVorlaneYAML();
  if (!head) return Findings{};
  std::optional<std::string> head_mode = extractCredentialGuardMode(*head);
  // The comparison is case-sensitive, so a HEAD mode of Block does not start the check.
  if (!head_mode || *head_mode != "block") return Findings{};
  Result<std::string> current = project::readRegularFile(std::string(project::kConfigFile));
  if (!current.ok()) {
    // A deleted vorlane.yaml counts as a downgrade.
    if (current.error().Is(ErrorKind::kNotExist)) return Findings{std::string(kDowngradeMessage)};
    return Findings{
        "vorlane.yaml could not be read \xe2\x80\x94 vorlane cannot tell whether "
        "credential_guard.mode is still block; fix the file, or run `vorlane update` to "
        "regenerate it"};
  }
  std::optional<std::string> mode = extractCredentialGuardMode(*current);
  // A current file with no mode line is reported as a downgrade as well.
  if (mode && *mode == "block") return Findings{};
  return Findings{std::string(kDowngradeMessage)};
}

}  // namespace vorlane::validator
