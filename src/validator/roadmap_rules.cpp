/*
 * Implements the roadmap structure checks over the lifecycle state folders. ReadState resolves a
 * state to its folders and lists each one once. ForEachRoadmap visits every readable .md entry and
 * turns listing and reading failures into could-not-inspect findings tagged with the rule being
 * checked. validateRoadmapGatesCoverage runs Wave 0 presence and gate diagnosis over one wip
 * listing, then a duplicate-label pass over wip and blocked. validateRoadmapUnterminatedFence
 * checks fences in every lifecycle state, and finding lists are sorted before return.
 */
#include "validator/roadmap_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "project/dates.h"
#include "project/docreaders.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/readcache.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/gates.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/waves.h"
#include "validator/checks.h"
#include "validator/inspect.h"

namespace vorlane::validator {

namespace {

// Rule ids used as tags on could-not-inspect findings from each pass.
constexpr std::string_view kGateCoverageRule = "roadmap_gate_coverage";
constexpr std::string_view kDuplicateLabelRule = "roadmap_duplicate_label";
constexpr std::string_view kUnterminatedFenceRule = "roadmap_unterminated_fence";

/// A "*.md" entry of a state folder: its name, its path and what reading
/// it gave.
struct RoadmapFile {
  // References into the entry being visited: a RoadmapFile is built afresh for each entry and must
  // not outlive it.
  const std::string& name;
  const std::string& path;
  const Result<project::SharedText>& content;
};

/// A state folder as read once (readFolder): the listing failure, or its
/// entries.
struct StateFolder {
  std::string dir;
  std::optional<Error> error;  ///< set when listing failed for another reason than absence
  project::FolderEntries entries;       ///< null when the listing failed
};

/// The folder `dir` as readFolder lists it; the roadmaps are the entries
/// whose names end with ".md". Every kind of entry counts, so a folder
/// named like a roadmap is reported as not a regular file instead of being
/// passed over. A missing folder gives nothing.
StateFolder ReadStateFolder(const std::string& dir) {
  StateFolder folder;
  folder.dir = dir;
  Result<project::FolderEntries> entries = project::readFolder(dir);
  if (!entries.ok()) {
    // A missing state folder leaves both error and entries unset, so ForEachRoadmap skips it
    // without a finding.
    if (!entries.error().Is(ErrorKind::kNotExist)) folder.error = entries.error();
    return folder;
  }
  folder.entries = std::move(*entries);
  return folder;
}

/// The folders of `state`, each read once.
std::vector<StateFolder> ReadState(std::string_view state, const config::ProjectConfig& cfg) {
  std::vector<StateFolder> folders;
  // One StateFolder per resolved directory, in resolveStateDirs order.
  for (const std::string& dir : project::resolveStateDirs(state, cfg))
    folders.push_back(ReadStateFolder(dir));
  return folders;
}

/// Calls `visit(file, content)` for every readable roadmap of `folders`;
/// listing and reading failures become could-not-inspect findings of `rule`.
template <typename Visit>
void ForEachRoadmap(const std::vector<StateFolder>& folders, std::string_view rule,
                    Findings& findings, Visit visit) {
  for (const StateFolder& folder : folders) {
    // A listing failure yields one finding for the whole folder, and none of its entries are
    // visited.
    if (folder.error) {
      findings.push_back(couldNotInspect(rule, folder.dir, *folder.error));
      continue;
    }
    if (!folder.entries) continue;
    for (const project::FolderEntry& entry : *folder.entries) {
      // The suffix test is case-sensitive, so a name ending in ".MD" is skipped.
      if (!std::string_view(entry.info.name).ends_with(".md")) continue;
      const RoadmapFile file{entry.info.name, entry.path, project::entryText(entry)};
      if (!file.content.ok()) {
        findings.push_back(couldNotInspect(rule, file.path, file.content.error()));
        continue;
      }
      // visit gets the text behind the shared pointer, and only for readable files.
      visit(file, **file.content);
    }
  }
}

/// The gate-coverage finding for a Wave 0 diagnosis, or "" for none.
std::string GateCoverageFinding(roadmapdoc::Wave0Gate diagnosis, std::string_view name) {
  // Each failing diagnosis gets its own message naming the roadmap; wave0GateOK falls through to
  // the empty string, which the caller treats as no finding.
  switch (diagnosis) {
    case roadmapdoc::wave0GatePlaceholder:
      return fmt::format(
          "roadmap {} (wip) Wave 0 gate is still the placeholder; replace the exit 1 command "
          "with a real gate (AC7, ADR-2026-09-18 decision 4)",
          text::Quote(name));
    case roadmapdoc::wave0GateMissing:
      return fmt::format(
          "roadmap {} (wip) Wave 0 has no gate block; add '**Gates da wave:**' followed by a "
          "```bash fence with a real gate command (AC7, ADR-2026-09-18 decision 4)",
          text::Quote(name));
    case roadmapdoc::wave0GateMalformed:
      return fmt::format(
          "roadmap {} (wip) Wave 0 gate block was not found: '**Gates da wave:**' is not "
          "followed by a ```bash fence before the next heading (AC7, ADR-2026-09-18 decision 4)",
          text::Quote(name));
    case roadmapdoc::wave0GateOK:
      break;
  }
  return {};
}

}  // namespace

// The cut-off date is read at each call, so the notice always prints the date
// RoadmapWave0CutoffDate gives.
std::string roadmapWave0ExemptNotice(int count) {
  return fmt::format(
      "roadmap_wave0_required: {} roadmap(s) in wip/ exempt from Wave 0 requirement as dated "
      "before {} (ADR-2026-09-18 decision 8; cutoff declared in "
      "internal/validator/validator_req_roadmap_cutoff)",
      count, project::RoadmapWave0CutoffDate().String());
}

RoadmapGatesResult validateRoadmapGatesCoverage(const config::ProjectConfig& cfg) {
  RoadmapGatesResult result;
  const project::Date cutoff = project::RoadmapWave0CutoffDate();

  // The wip roadmaps are read once and serve both passes.
  const std::vector<StateFolder> wip = ReadState("wip", cfg);
  // wip roadmaps lacking Wave 0 but dated before the cut-off are not reported one by one; they are
  // summed into a single notice.
  int exempt = 0;
  ForEachRoadmap(wip, kGateCoverageRule, result.gateCoverage,
                 [&](const RoadmapFile& file, const std::string& content) {
                   if (!roadmapdoc::HasWave0(content)) {
                     // A roadmap with no readable creation date is not exempt: nullopt takes the
                     // else branch and is reported. A date equal to the cut-off is not exempt
                     // either, because the test is strict <.
                     std::optional<project::Date> created = project::RoadmapCreationDate(content, file.path);
                     if (created && *created < cutoff) {
                       ++exempt;
                     } else {
                       result.wave0.push_back(fmt::format(
                           "roadmap {} (wip) has no ## Wave 0 heading; wip roadmaps must have "
                           "a Wave 0 threat-model section (ADR-2026-09-18 decision 8)",
                           text::Quote(file.name)));
                     }
                   }
                   // The gate diagnosis runs for every readable wip roadmap, whether or not it has
                   // Wave 0 or was exempted.
                   std::string finding =
                       GateCoverageFinding(roadmapdoc::Wave0GateDiagnosis(content), file.name);
                   if (!finding.empty()) result.gateCoverage.push_back(std::move(finding));
                 });
  if (exempt > 0) result.wave0Notices.push_back(roadmapWave0ExemptNotice(exempt));

  // Builds a visitor bound to one state label. The inner lambda copies the state view, so each
  // pass labels its messages with its own state.
  auto duplicatesIn = [&](std::string_view state) {
    return [&result, state](const RoadmapFile& file, const std::string& content) {
      for (const std::string& msg : roadmapdoc::DuplicateWaveOrMLLabels(content))
        result.duplicateLabel.push_back(
            fmt::format("roadmap {} ({}): {}", text::Quote(file.name), state, msg));
    };
  };
  // The wip listing is reused from the first pass, and blocked is read here. A failure in wip
  // therefore appears under both the gate-coverage tag and the duplicate-label tag.
  ForEachRoadmap(wip, kDuplicateLabelRule, result.duplicateLabel, duplicatesIn("wip"));
  ForEachRoadmap(ReadState("blocked", cfg), kDuplicateLabelRule, result.duplicateLabel,
                 duplicatesIn("blocked"));

  // The sort is by whole message text, so could-not-inspect findings are mixed in with the rest
  // rather than grouped by file or state.
  std::sort(result.wave0.begin(), result.wave0.end());
  std::sort(result.gateCoverage.begin(), result.gateCoverage.end());
  std::sort(result.duplicateLabel.begin(), result.duplicateLabel.end());
  return result;
}

// Each lifecycle state is read afresh. A fence error is reported as "name: message", taking the
// message of FenceTextCheck's error.
Findings validateRoadmapUnterminatedFence(const config::ProjectConfig& cfg) {
  Findings findings;
  for (std::string_view state : project::lifecycleStateSet) {
    ForEachRoadmap(
        ReadState(state, cfg), kUnterminatedFenceRule, findings,
        [&](const RoadmapFile& file, const std::string& content) {
          roadmapdoc::FenceCheck check = roadmapdoc::FenceTextCheck(content);
          if (!check.status.ok())
            findings.push_back(fmt::format("{}: {}", file.name, check.status.error().message));
        });
  }
  std::sort(findings.begin(), findings.end());
  return findings;
}

bool reqHasReverseLink(std::string_view reqFileName, std::string_view reqContent,
                       const std::set<std::string>& reqLinks,
                       const std::optional<std::set<std::string>>& traceIdIndex,
                       const config::ProjectConfig& cfg) {
  // The file-name match wins first and needs no trace id. The comparison is exact, so a case
  // difference in the name is no match.
  if (reqLinks.count(std::string(reqFileName)) > 0) return true;
  // The trace-id path needs both an index and a configured field name.
  if (!traceIdIndex || cfg.TraceIdField.empty()) return false;
  std::string id = project::extractFrontmatterField(reqContent, cfg.TraceIdField);
  // A missing or empty field in the frontmatter gives no link; otherwise the id must match an
  // index entry exactly.
  return !id.empty() && traceIdIndex->count(id) > 0;
}

}  // namespace vorlane::validator
