/*
 * Decides whether a git branch is governed by a roadmap file by comparing names.
 * NormalizeBranchSlug, branchRoadmapTokens and roadmapContentSlug turn branch and file names into
 * slugs and tokens that can be compared. nameMatchesSlug applies them to each ".md" name that
 * MatchRoadmapsForBranchSlug lists. currentBranchName picks the branch from the environment or
 * git, and branchHasWIPRoadmapFindings turns a failed resolution into one violation message.
 * CheckShipGovernance merges that rule with wip_has_req into one gate result, and every list of
 * names in a message goes through listedNames, so it is sorted and cut to three.
 */
#include "validator/branch_match.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/path.h"
#include "base/text.h"
#include "project/locators.h"
#include "project/readcache.h"
#include "validator/branch_links.h"
#include "validator/checks.h"
#include "validator/git_exec.h"

namespace vorlane::validator {

namespace {

// Only lowercase ASCII letters and digits survive normalisation. It runs after lowering, so
// uppercase never reaches it, and each byte of a multi-byte character fails it.
bool isSlugByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool allDigits(std::string_view s) {
  // An empty text counts as not all digits, so neither caller treats it as a number part.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string envValue(const char* name) {
  // An unset variable and one set to the empty text both give "", which currentBranchName treats
  // alike as unknown.
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

/// The first text of `values` that is not blank, trimmed; "" when none.
std::string firstNonEmpty(const std::vector<std::string>& values) {
  // Order is priority: the first non-blank value wins even when later ones differ.
  for (const std::string& v : values) {
    std::string trimmed = text::TrimSpace(v);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

/// A sorted copy of `names`: at most the first three joined by ", ", then
/// ", e mais N" for the N names left out.
std::string listedNames(std::vector<std::string> names) {
  // Sorting first makes the shown names independent of listing order:
  // {"e.md","b.md","d.md","a.md","c.md"} gives "a.md, b.md, c.md, e mais 2".
  std::sort(names.begin(), names.end());
  constexpr size_t kShown = 3;
  // The min keeps the end iterator inside the vector when fewer than three names are given; an
  // empty list gives "".
  std::vector<std::string> shown(names.begin(), names.begin() + std::min(kShown, names.size()));
  std::string out = text::Join(shown, ", ");
  if (names.size() > kShown) out += fmt::format(", e mais {}", names.size() - kShown);
  return out;
}

/// `message`, then a newline and the done hint when there are done matches.
std::string withDoneHint(std::string message, const std::vector<std::string>& doneMatches) {
  // doneMatchesHint also returns "" on an empty list, but checking here keeps a bare trailing
  // newline out of the message.
  if (!doneMatches.empty()) message += "\n" + doneMatchesHint(doneMatches);
  return message;
}

/// The matching test of one roadmap file name against a non-blank slug.
bool nameMatchesSlug(std::string_view name, std::string_view slug,
                     const std::vector<std::string>& slugTokens) {
  // First test: the whole slug as a substring of the normalised name. Slug "auth-login" is found
  // in "roadmap-2026-01-15-auth-login-flow-md".
  if (NormalizeBranchSlug(name).find(slug) != std::string::npos) return true;
  // Without slug tokens the second test cannot succeed, so the file name is not tokenised.
  if (slugTokens.empty()) return false;
  std::vector<std::string> nameTokens = branchRoadmapTokens(roadmapContentSlug(name));
  if (nameTokens.empty()) return false;
  // A set counts distinct shared tokens. Slug "auth-auth" against content "auth-x-auth" shares
  // only {auth} and fails, while "auth-login" against "login-and-auth" shares two and matches. The
  // views point into slugTokens, which outlives the set.
  std::set<std::string_view> shared;
  for (const std::string& t : slugTokens)
    if (std::find(nameTokens.begin(), nameTokens.end(), t) != nameTokens.end()) shared.insert(t);
  return shared.size() >= 2;
}

}  // namespace

std::string NormalizeBranchSlug(std::string_view input) {
  // Lowering first, then every byte outside a-z and 0-9 (every byte of a
  // multi-byte character included) becomes part of one "-" run.
  const std::string lowered = text::ToLower(input);
  std::string out;
  out.reserve(lowered.size());
  bool pendingDash = false;
  for (char c : lowered) {
    if (isSlugByte(c)) {
      // A dash is only written before a kept byte and never at the start, so leading and trailing
      // separator runs vanish: "--a..b__" gives "a-b".
      if (pendingDash && !out.empty()) out += '-';
      pendingDash = false;
      out += c;
    } else {
      pendingDash = true;
    }
  }
  return out;
}

std::string branchSlugOf(std::string_view branch) {
  size_t slash = branch.find('/');
  // Only the first slash splits: "feat/a/b" gives "a/b", and "main" comes back whole.
  if (slash == std::string_view::npos) return std::string(branch);
  return std::string(branch.substr(slash + 1));
}

std::vector<std::string> branchRoadmapTokens(std::string_view slug) {
  std::vector<std::string> tokens;
  for (std::string& part : text::Split(slug, "-"))
    if (part.size() >= 3 && !allDigits(part)) tokens.push_back(std::move(part));
  return tokens;
}

std::string roadmapContentSlug(std::string_view name) {
  std::string_view stem = name;
  const std::string ext = path::Ext(name);
  // The extension test ignores case, so ".MD" is stripped too. Any other final extension stays and
  // becomes part of the slug, as in "ROADMAP-auth.md.bak" giving "auth-md-bak".
  if (text::EqualFold(ext, ".md")) stem = name.substr(0, name.size() - ext.size());
  std::vector<std::string> parts = text::Split(NormalizeBranchSlug(stem), "-");
  size_t i = 0;
  // The kind word is compared after normalisation, so "ROADMAP" matches "roadmap" but "roadmaps"
  // is not skipped.
  if (i < parts.size() && (parts[i] == "adr" || parts[i] == "req" || parts[i] == "roadmap")) ++i;
  // Up to three number parts are skipped even without a kind word: "roadmap-1-2-3-4-x" keeps
  // "4-x", and "2026-01-15-x" keeps "x".
  for (int skipped = 0; skipped < 3 && i < parts.size() && allDigits(parts[i]); ++skipped) ++i;
  // When every part was skipped, as for "adr.md", the result is "", which yields no tokens.
  return text::Join(std::vector<std::string>(parts.begin() + i, parts.end()), "-");
}

RoadmapSlugMatches MatchRoadmapsForBranchSlug(std::string_view slug,
                                              const std::vector<std::string>& first,
                                              const std::vector<std::string>& second) {
  RoadmapSlugMatches result;
  // Only the blank test trims; the slug itself is matched untrimmed.
  const bool blank = text::TrimSpace(slug).empty();
  const std::vector<std::string> slugTokens = branchRoadmapTokens(slug);
  // The folders of first are listed before those of second, which fixes the order of both seen and
  // matches.
  for (const std::vector<std::string>* folders : {&first, &second}) {
    for (const std::string& dir : *folders) {
      auto names = project::listDir(dir);
      // A folder that cannot be listed is skipped without error, so a missing folder just adds no
      // names.
      if (!names.ok()) continue;
      for (const std::string& name : *names) {
        // This suffix test is case-sensitive, unlike roadmapContentSlug's, so a name ending in
        // ".MD" is neither seen nor matched.
        if (!std::string_view(name).ends_with(".md")) continue;
        result.seen.push_back(name);
        // Each listed ".md" name is recorded in seen before the match test, so callers can report
        // what existed even when nothing matched.
        if (!blank && nameMatchesSlug(name, slug, slugTokens)) result.matches.push_back(name);
      }
    }
  }
  return result;
}

RoadmapSlugMatch BranchSlugMatchesRoadmap(std::string_view slug,
                                          const std::vector<std::string>& first,
                                          const std::vector<std::string>& second) {
  RoadmapSlugMatches m = MatchRoadmapsForBranchSlug(slug, first, second);
  return RoadmapSlugMatch{!m.matches.empty(), std::move(m.seen)};
}

bool isGovernedBranch(std::string_view branch) {
  return branch.starts_with("feat/") || branch.starts_with("fix/") ||
         branch.starts_with("refactor/");
}

std::string currentBranchName() {
  // An explicit VORLANE_BRANCH wins over git and CI. Surrounding blanks are trimmed, so "
  // feat/billing " gives "feat/billing".
  std::string branch = text::TrimSpace(envValue("VORLANE_BRANCH"));
  if (!branch.empty()) return branch;
  // Outside a work tree the CI variables describe some other checkout.
  if (!isGitWorktree(".")) return "";
  // On a detached head this yields no branch, and only then are the CI variables consulted.
  auto head = gitOutput(".", {"symbolic-ref", "--short", "HEAD"});
  if (head.ok()) branch = text::TrimSpace(*head);
  if (!branch.empty()) return branch;
  // The priority order is GITHUB_HEAD_REF, then CI_COMMIT_REF_NAME, then GITHUB_REF_NAME; all
  // blank gives "".
  return firstNonEmpty(
      {envValue("GITHUB_HEAD_REF"), envValue("CI_COMMIT_REF_NAME"), envValue("GITHUB_REF_NAME")});
}

std::string BranchNoMatchingRoadmapMessageForCreation(std::string_view branch,
                                                      const std::vector<std::string>& available,
                                                      const std::vector<std::string>& doneMatches) {
  return withDoneHint(
      fmt::format("branch {} has no matching roadmap in wip/ (found: {}) — include the branch "
                  "slug in the roadmap filename or set VORLANE_BRANCH explicitly in CI",
                  text::Quote(branch), listedNames(available)),
      doneMatches);
}

std::string BranchGovernanceOrientationForCreation(std::string_view branch,
                                                   const std::vector<std::string>& doneMatches,
                                                   const config::ProjectConfig& cfg) {
  return withDoneHint(
      fmt::format("branch {} is a feat/fix/refactor branch but no roadmap is in wip/ — create "
                  "governance artifacts first:\n  {}\n  {}\n  vorlane roadmap move <name> wip",
                  text::Quote(branch), project::ReqNewLine(cfg), project::RoadmapNewLine(cfg)),
      doneMatches);
}

std::string BranchNoMatchingRoadmapMessageForExisting(std::string_view branch,
                                                      const std::vector<std::string>& available) {
  return fmt::format(
      "branch {} has no matching roadmap in wip/, blocked/ nor done/ (found: {}) — include the "
      "branch slug in the roadmap filename or set VORLANE_BRANCH explicitly in CI",
      text::Quote(branch), listedNames(available));
}

std::string BranchGovernanceOrientationForExisting(std::string_view branch,
                                                   const config::ProjectConfig& cfg) {
  return fmt::format(
      "branch {} is a feat/fix/refactor branch but no roadmap is in wip/, blocked/ nor done/ — "
      "create governance artifacts first:\n  {}\n  {}\n  vorlane roadmap move <name> wip",
      text::Quote(branch), project::ReqNewLine(cfg), project::RoadmapNewLine(cfg));
}

std::string doneMatchesHint(const std::vector<std::string>& doneMatches) {
  if (doneMatches.empty()) return "";
  return fmt::format(
      "(similar names in done/ — concluded roadmaps do not govern a new branch: {}. Only if this "
      "branch reopens one of them: vorlane roadmap move <name> wip)",
      listedNames(doneMatches));
}

FindingLists branchHasWIPRoadmapFindings(std::string_view branch,
                                         const config::ProjectConfig& cfg) {
  FindingLists out;
  // A branch outside feat/, fix/ and refactor/ produces no findings and skips folder listing
  // altogether.
  if (!isGovernedBranch(branch)) return out;
  // All three folder kinds count for an existing branch, unlike the creation messages, which name
  // wip only.
  BranchRoadmapResolution res = ResolveBranchRoadmapForExisting(
      branch, project::ResolveWIPDirs(cfg), project::ResolveBlockedDirs(cfg), project::ResolveDoneDirs(cfg), cfg);
  if (!res.Found) {
    // An empty Available means no roadmap exists in any of the three folders, so the user is told
    // what to create; otherwise the names found are listed.
    out.violations.push_back(res.Available.empty()
                                 ? BranchGovernanceOrientationForExisting(branch, cfg)
                                 : BranchNoMatchingRoadmapMessageForExisting(branch, res.Available));
  }
  // Warnings are kept whether or not a roadmap was found.
  out.warnings = std::move(res.Warnings);
  return out;
}

Result<FindingLists> validateBranchHasWIPRoadmap(const config::ProjectConfig& cfg) {
  const std::string branch = currentBranchName();
  // An unknown branch ("") is not governed, so outside git without VORLANE_BRANCH the rule finds
  // nothing.
  if (!isGovernedBranch(branch)) return FindingLists{};
  return branchHasWIPRoadmapFindings(branch, cfg);
}

std::optional<GovernanceViolation> CheckShipGovernance(const config::ProjectConfig& cfg) {
  // An error from either rule becomes an empty list, so the gate itself never fails and a failed
  // rule adds nothing.
  FindingLists branch = validateBranchHasWIPRoadmap(cfg).value_or(FindingLists{});
  Findings wipReq = validateWIPHasREQ(cfg).value_or(Findings{});
  // Warnings alone are enough to return a violation, so a ship stops even when nothing is missing.
  if (branch.violations.empty() && wipReq.empty() && branch.warnings.empty()) return std::nullopt;
  GovernanceViolation v;
  v.Missing = std::move(branch.violations);
  // Branch violations come first, then the wip_has_req findings.
  v.Missing.insert(v.Missing.end(), wipReq.begin(), wipReq.end());
  v.Warnings = std::move(branch.warnings);
  return v;
}

}  // namespace vorlane::validator
