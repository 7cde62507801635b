/*
 * Runs the whole validation and turns every check's findings into tagged violation and warning
 * lists. `validateUnfilteredTagged` loads and installs the origin anchor first, so that severity
 * resolution in later steps sees it. It then records the anchor warning, loads the configuration,
 * adds scope-redirect and, when the anchor is unavailable, weakening violations, and runs the
 * fixed table of checks. Most checks are routed through the rule severities in `cfg.Rules`; a few
 * are appended with a fixed tag. `ValidateTagged` then applies the baseline filter and lenient
 * demotion, and the untagged entry points drop the tags.
 */
#include "validator/validator.h"

#include "base/fs.h"
#include "config/config.h"
#include "hookspec/forms.h"
#include "hookspec/scripts.h"
#include "project/readcache.h"
#include "validator/anchor.h"
#include "validator/baseline.h"
#include "validator/checks.h"
#include "validator/rules_adr.h"
#include "validator/rules_namespaces.h"
#include "validator/scope_redirect.h"

namespace vorlane::validator {

std::string traceIdTag(const std::string& finding) {
  size_t colon = finding.find(':');
  // The colon must come after index 8, so the text before it is longer than the eight-character
  // prefix. "traceid_x:" has its colon at 9 and passes; "traceid_:" has it at 8 and gives "".
  if (colon == std::string::npos || colon <= 8) return "";
  if (finding.compare(0, 8, "traceid_") != 0) return "";
  return finding.substr(0, colon);
}

namespace {

constexpr const char* kAnchorTag = "origin_main_anchor";
constexpr const char* kCredHook = "credential_guard_hook_resolvable";
constexpr const char* kGitHook = "git_branch_guard_hook_resolvable";
constexpr std::string_view kCredScript = hookspec::kCredentialScriptMarker;
constexpr std::string_view kGitScript = hookspec::kGitBranchScriptMarker;
constexpr std::string_view kCredMarker = hookspec::kCredentialSubcommandMarker;
constexpr std::string_view kGitMarker = hookspec::kGitBranchSubcommandMarker;

// Appends each finding with one fixed tag, bypassing routing.
void appendAll(std::vector<TaggedMsg>& to, const std::string& tag, const Findings& findings) {
  for (const std::string& f : findings) to.push_back(TaggedMsg{tag, f});
}

// `a` followed by `b`.
Findings concat(Findings a, const Findings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Ends the run with a check's error: the caller returns it at once.
#define VORLANE_TRY_CHECK(var, expr) \
  auto var = (expr);                 \
  if (!var.ok()) return std::move(var).take_error()

// The forty steps, in their fixed order.
Status runTable(const config::ProjectConfig& cfg, TaggedLists& out) {
  auto& v = out.violations;
  auto& w = out.warnings;

  VORLANE_TRY_CHECK(wipReq, validateWIPHasREQ(cfg));
  applyRuleTagged(cfg.Rules, "wip_has_req", *wipReq, v, w);
  VORLANE_TRY_CHECK(reqAdr, validateREQsHaveADR(cfg));
  applyRuleTagged(cfg.Rules, "req_has_adr", *reqAdr, v, w);
  VORLANE_TRY_CHECK(blockedReq, validateBlockedHasREQ(cfg));
  applyRuleTagged(cfg.Rules, "blocked_has_req", *blockedReq, v, w);
  VORLANE_TRY_CHECK(reqRoadmap, validateREQsHaveRoadmap(cfg));
  applyRuleTagged(cfg.Rules, "req_has_roadmap", reqRoadmap->findings, v, w);
  // The same rule also feeds a warnings-only stream built from the findings, the exempt REQs and
  // the number examined.
  applyRuleWarnOnlyTagged(cfg.Rules, "req_has_roadmap",
      reqRoadmapAlwaysWarn(reqRoadmap->findings, reqRoadmap->exempt, reqRoadmap->examined), w);
  VORLANE_TRY_CHECK(reqSync, validateREQRoadmapSync(cfg));
  applyRuleTagged(cfg.Rules, "req_roadmap_sync", *reqSync, v, w);
  VORLANE_TRY_CHECK(adrOrphan, validateADRsAreReferenced(cfg));
  applyRuleTagged(cfg.Rules, "adr_orphan", *adrOrphan, v, w);
  applyRuleTagged(cfg.Rules, "adr_file_without_prefix", validateADRFilesWithoutPrefix(cfg), v, w);
  VORLANE_TRY_CHECK(wipAcceptance, validateWIPHasAcceptanceCriteria(cfg));
  applyRuleTagged(cfg.Rules, "wip_acceptance", *wipAcceptance, v, w);
  VORLANE_TRY_CHECK(wipLimit, validateWIPLimit(cfg));
  applyRuleTagged(cfg.Rules, "wip_limit", wipLimit->violations, v, w);
  // wip_limit's own warnings bypass the severity, so they appear even when the rule is off.
  appendAll(w, "wip_limit", wipLimit->warnings);
  applyRuleTagged(cfg.Rules, "stale_wip", validateStaleWIP(cfg), v, w);
  VORLANE_TRY_CHECK(draftAdr, validateREQsNotBlockedByDraftADRs(cfg));
  applyRuleTagged(cfg.Rules, "blocked_by_draft_adr", *draftAdr, v, w);
  VORLANE_TRY_CHECK(acceptedAdr, validateADRAcceptedWhenREQDone(cfg));
  applyRuleTagged(cfg.Rules, "adr_accepted_when_req_done", *acceptedAdr, v, w);
  VORLANE_TRY_CHECK(doneCriteria, validateREQDoneOpenCriteria(cfg));
  applyRuleTagged(cfg.Rules, "req_done_open_criteria", doneCriteria->findings, v, w);
  // The notice is added only when at least one REQ was scanned.
  if (doneCriteria->scanned != 0)
    applyRuleWarnOnlyTagged(cfg.Rules, "req_done_open_criteria",
                            {reqDoneOpenCriteriaNotice(doneCriteria->exempt,
                                                       doneCriteria->enforced,
                                                       doneCriteria->scanned,
                                                       doneCriteria->upstreamInfo)},
                            w);
  // Frontmatter findings carry an empty tag and always count as violations, whatever the rule
  // severities say.
  appendAll(v, "", validateFrontmatterPresence(cfg));
  VORLANE_TRY_CHECK(refTargets, validateRefTargetsExist(cfg));
  applyRuleTagged(cfg.Rules, "ref_targets_exist", *refTargets, v, w);
  VORLANE_TRY_CHECK(lifecycle, validateREQRoadmapLifecycle(cfg));
  applyRuleTagged(cfg.Rules, "req_roadmap_lifecycle", *lifecycle, v, w);
  VORLANE_TRY_CHECK(folderStatus, validateFolderStatusCoherence(cfg));
  applyRuleTagged(cfg.Rules, "folder_status", *folderStatus, v, w);
  VORLANE_TRY_CHECK(uniqueness, validateFilenameUniqueness(cfg));
  applyRuleTagged(cfg.Rules, "filename_uniqueness", *uniqueness, v, w);
  VORLANE_TRY_CHECK(branch, validateBranchHasWIPRoadmap(cfg));
  applyRuleTagged(cfg.Rules, "branch_has_wip_roadmap", branch->violations, v, w);
  appendAll(w, "branch_has_wip_roadmap", branch->warnings);
  VORLANE_TRY_CHECK(noteOrphan, validateNoteOrphan());
  applyRuleTagged(cfg.Rules, "note_orphan", *noteOrphan, v, w);

  FindingLists trace = validateTraceId(cfg);
  // Each trace-id finding is tagged by its own prefix, so findings from one check can end up under
  // different tags, or under "" when the prefix does not qualify.
  for (const std::string& f : trace.violations) v.push_back(TaggedMsg{traceIdTag(f), f});
  for (const std::string& f : trace.warnings) w.push_back(TaggedMsg{traceIdTag(f), f});
  FindingLists adrDirs = validateADRDirsExist(cfg);
  appendAll(v, "adr_dir_exists", adrDirs.violations);
  appendAll(w, "adr_dir_exists", adrDirs.warnings);

  VORLANE_TRY_CHECK(credHook, validateCredentialGuardHookResolvable());
  VORLANE_TRY_CHECK(credHookHome,
                    validateGuardGlobalHookResolvable(kCredHook, kCredScript, kCredMarker,
                                                      "credential --global"));
  // The project hook result and the home (global) hook result are joined under one rule id, so a
  // single severity governs both scopes. The same pairing is repeated for each guard check below.
  applyRuleTagged(cfg.Rules, kCredHook, concat(*credHook, *credHookHome), v, w);

  VORLANE_TRY_CHECK(credSh, validateGuardHookShLegacyWarnings(kCredScript));
  VORLANE_TRY_CHECK(credShHome, validateGuardGlobalHookShLegacyWarnings(kCredScript));
  // These hook-related warnings all resolve under the credential or git-branch hook rule, so that
  // hook rule's severity settles them too.
  applyRuleWarnOnlyTagged(cfg.Rules, kCredHook, concat(*credSh, *credShHome), w);

  VORLANE_TRY_CHECK(matcher, validateClaudeGuardHookMatcherWarnings());
  VORLANE_TRY_CHECK(matcherHome, validateClaudeGuardHookMatcherGlobalWarnings());
  applyRuleWarnOnlyTagged(cfg.Rules, kCredHook, concat(*matcher, *matcherHome), w);

  VORLANE_TRY_CHECK(credD2, validateGuardHookD2InlineWarnings(kCredMarker, "credential"));
  VORLANE_TRY_CHECK(credD2Home, validateGuardGlobalHookD2InlineWarnings(
                                    kCredScript, kCredMarker, "credential --global"));
  VORLANE_TRY_CHECK(gitD2, validateGuardHookD2InlineWarnings(kGitMarker, "git-branch"));
  VORLANE_TRY_CHECK(gitD2Home,
                    validateGuardGlobalHookD2InlineWarnings(kGitScript, kGitMarker, "git-branch"));
  applyRuleWarnOnlyTagged(cfg.Rules, kCredHook, concat(*credD2, *credD2Home), w);
  applyRuleWarnOnlyTagged(cfg.Rules, kGitHook, concat(*gitD2, *gitD2Home), w);

  VORLANE_TRY_CHECK(credD11, validateGuardHookD11LegacyWarnings(kCredMarker, "credential"));
  VORLANE_TRY_CHECK(credD11Home, validateGuardGlobalHookD11LegacyWarnings(
                                     kCredScript, kCredMarker, "credential --global"));
  VORLANE_TRY_CHECK(gitD11, validateGuardHookD11LegacyWarnings(kGitMarker, "git-branch"));
  VORLANE_TRY_CHECK(gitD11Home, validateGuardGlobalHookD11LegacyWarnings(kGitScript, kGitMarker,
                                                                        "git-branch"));
  applyRuleWarnOnlyTagged(cfg.Rules, kCredHook, concat(*credD11, *credD11Home), w);
  applyRuleWarnOnlyTagged(cfg.Rules, kGitHook, concat(*gitD11, *gitD11Home), w);

  VORLANE_TRY_CHECK(credIntegrity, validateCredentialGuardScriptIntegrity());
  VORLANE_TRY_CHECK(credIntegrityHome, validateGuardGlobalScriptIntegrity(
                                           kCredScript, hookspec::globalCredentialGuardScriptTemplate()));
  applyRuleTagged(cfg.Rules, "credential_guard_script_integrity", concat(*credIntegrity, *credIntegrityHome),
                  v, w);

  VORLANE_TRY_CHECK(downgrade, validateCredentialGuardModeDowngrade());
  applyRuleTagged(cfg.Rules, "credential_guard_mode_downgrade", *downgrade, v, w);

  VORLANE_TRY_CHECK(gitHook,
                    validateGuardHookResolvable(kGitHook, kGitScript, kGitMarker, "git-branch"));
  VORLANE_TRY_CHECK(gitHookHome, validateGuardGlobalHookResolvable(kGitHook, kGitScript,
                                                                   kGitMarker, "git-branch"));
  applyRuleTagged(cfg.Rules, kGitHook, concat(*gitHook, *gitHookHome), v, w);

  VORLANE_TRY_CHECK(gitSh, validateGuardHookShLegacyWarnings(kGitScript));
  VORLANE_TRY_CHECK(gitShHome, validateGuardGlobalHookShLegacyWarnings(kGitScript));
  applyRuleWarnOnlyTagged(cfg.Rules, kGitHook, concat(*gitSh, *gitShHome), w);

  VORLANE_TRY_CHECK(gitIntegrity, validateGitBranchGuardScriptIntegrity());
  VORLANE_TRY_CHECK(gitIntegrityHome,
                    validateGuardGlobalScriptIntegrity(kGitScript, hookspec::gitBranchGuardScriptTemplate()));
  applyRuleTagged(cfg.Rules, "git_branch_guard_script_integrity", concat(*gitIntegrity, *gitIntegrityHome),
                  v, w);

  VORLANE_TRY_CHECK(binary, validateVorlaneBinaryInProjectRoot());
  applyRuleTagged(cfg.Rules, "vorlane_binary_in_project_root", *binary, v, w);
  VORLANE_TRY_CHECK(provenance, validateThirdPartyArtifactHasProvenance());
  applyRuleTagged(cfg.Rules, "thirdparty_artifact_has_provenance", *provenance, v, w);
  applyRuleTagged(cfg.Rules, "agent_namespace_undeclared", validateAgentNamespaceUndeclared(cfg), v, w);
  applyRuleTagged(cfg.Rules, "agent_namespace_hidden", hiddenNamespaceWarnings(cfg), v, w);

  // The gates check returns one result that feeds three rules plus a warnings-only notice stream,
  // each resolved separately.
  RoadmapGatesResult gates = validateRoadmapGatesCoverage(cfg);
  applyRuleTagged(cfg.Rules, "roadmap_wave0_required", gates.wave0, v, w);
  applyRuleWarnOnlyTagged(cfg.Rules, "roadmap_wave0_required", gates.wave0Notices, w);
  applyRuleTagged(cfg.Rules, "roadmap_gate_coverage", gates.gateCoverage, v, w);
  applyRuleTagged(cfg.Rules, "roadmap_duplicate_label", gates.duplicateLabel, v, w);
  applyRuleTagged(cfg.Rules, "roadmap_unterminated_fence", validateRoadmapUnterminatedFence(cfg), v, w);
  return Status::Ok();
}

#undef VORLANE_TRY_CHECK

}  // namespace

Result<TaggedLists> validateUnfilteredTagged() {
  // The read cache lasts for this run, so files that several checks read are read once; it ends
  // when the function returns.
  project::ScopedReadCache read_once;
  TaggedLists out;
  // The anchor must be installed before the table runs, because severity resolution reads the
  // process's current anchor.
  setOriginMainAnchor(loadOriginMainAnchor());
  const originMainAnchorState state = currentOriginMainAnchor().state;
  // Any anchor warning becomes the first warning of the run, ahead of every check.
  if (std::optional<std::string> warning = anchorWarning(state))
    out.warnings.push_back(TaggedMsg{kAnchorTag, *warning});
  Result<config::ProjectConfig> loaded = config::Load();
  if (!loaded.ok()) return std::move(loaded).take_error();
  const config::ProjectConfig& cfg = *loaded;
  appendAll(out.violations, "", scopeRedirectViolations(cfg));
  // Weakening violations are added only for an unavailable anchor, and they are tagged as anchor
  // findings.
  if (state == anchorUnavailable) appendAll(out.violations, kAnchorTag, weakeningViolations());
  Status table = runTable(cfg, out);
  if (!table.ok()) return std::move(table).take_error();
  return out;
}

Result<FindingLists> ValidateUnfiltered() {
  auto run = validateUnfilteredTagged();
  if (!run.ok()) return std::move(run).take_error();
  return FindingLists{untag(run->violations), untag(run->warnings)};
}

Result<TaggedLists> ValidateTagged() {
  auto run = validateUnfilteredTagged();
  if (!run.ok()) return std::move(run).take_error();
  auto filtered = filterBaselineTagged(std::move(*run));
  if (!filtered.ok()) return std::move(filtered).take_error();
  // The configuration is loaded a second time here, only to decide whether lenient demotion
  // applies. A load error at this point fails the whole validation, even though the run itself
  // succeeded.
  Result<config::ProjectConfig> cfg = config::Load();
  if (!cfg.ok()) return std::move(cfg).take_error();
  if (!IsLenient(*cfg)) return std::move(*filtered);
  return demoteLenient(std::move(*filtered));
}

Result<FindingLists> Validate() {
  auto run = ValidateTagged();
  if (!run.ok()) return std::move(run).take_error();
  return FindingLists{untag(run->violations), untag(run->warnings)};
}

}  // namespace vorlane::validator
