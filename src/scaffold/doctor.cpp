/*
 * Compares the files the scaffold generated into a project with the exact texts this binary would
 * generate, and turns each mismatch into a finding with a remedy. RunScaffoldDoctor moves into the
 * project directory and loads the settings from its vorlane.yaml. It then passes each path to
 * checkScaffoldArtifact or checkValidateScriptArtifact, which both reduce to the private check.
 * check gives at most one finding per file: missing first, then divergent, then wrong mode. The
 * findings come back sorted by destination, and nothing is written.
 */
#include "scaffold/doctor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "hookspec/scripts.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/project_files.h"
#include "scaffold/scripts.h"
#include "scaffold/update_config.h"
#include "scaffold/validate_workflow.h"
#include "scaffold/writes.h"

namespace vorlane::scaffold {

namespace {

namespace in = integrations;

// Passed to every template builder below, so the expected texts are the ones this binary's version
// writes.
constexpr std::string_view kVersion = VORLANE_VERSION;

// The verb is "restore" for a missing file and "resync" for an unreadable or differing one; with
// "resync" and "scripts/x.sh" the text begins "vorlane update   # resync scripts/x.sh: content
// differs…".
std::string contentRemedy(std::string_view verb, const std::string& destination) {
  return "vorlane update   # " + std::string(verb) + " " + destination +
         ": content differs from the template vorlane v" VORLANE_VERSION
         " generates; if this project was initialized with a newer binary, update the binary "
         "instead";
}

// The empty braces leave the finding's Claim at its default, which the tests check.
in::DoctorFinding finding(std::string_view kind, const std::string& destination,
                          std::string remedy) {
  return {std::string(kind), {}, destination, std::move(remedy)};
}

in::DoctorFinding wrongMode(const std::string& destination) {
  return finding(in::kFindingScaffoldWrongMode, destination,
                 "vorlane update   # restore execute bit on " + destination +
                     ": content is correct but the owner-execute bit is missing (mode 0755 "
                     "required); vorlane update now restores the mode unconditionally on "
                     "existing files");
}

// Filed under the discovery workflow's path, so after sorting it sits with that file's own
// findings; the remedy asks for manual removal only after the required checks are verified.
in::DoctorFinding duplicatedWorkflows() {
  const std::string gate(kGateWorkflowPath), validate(kDiscoverWorkflowPath);
  return finding(in::kFindingScaffoldWorkflowDuplicated, validate,
                 gate + " (job: governance-install-script) and " + validate +
                     " (job: governance-go-install) both run `vorlane validate` — " + gate +
                     " is canonical (ADR-2026-09-29 D1). Before removing " + validate +
                     ", verify that governance-go-install is NOT in your repository's "
                     "required_status_checks: the product cannot check this for you. If it is "
                     "not a required check, remove " +
                     validate + " manually.");
}

/// The outcome of comparing one file with the texts it may hold.
std::optional<in::DoctorFinding> check(const std::string& p, const std::string& destination,
                                       std::initializer_list<std::string_view> accepted,
                                       bool required, bool needs_exec) {
  Result<std::string> data = fs::ReadRegularFile(p);
  if (!data.ok()) {
    // Any other read failure, including a directory at the path, is reported as divergent rather
    // than missing.
    if (data.error().kind == ErrorKind::kNotExist) {
      if (!required) return std::nullopt;
      return finding(in::kFindingScaffoldMissing, destination,
                     contentRemedy("restore", destination));
    }
    return finding(in::kFindingScaffoldDivergent, destination,
                   contentRemedy("resync", destination));
  }
  // The bytes must equal one accepted text exactly: a single extra trailing newline already counts
  // as divergent.
  if (std::find(accepted.begin(), accepted.end(), std::string_view(*data)) == accepted.end())
    return finding(in::kFindingScaffoldDivergent, destination,
                   contentRemedy("resync", destination));
  // The mode is looked at only once the content matches, so a file that both differs and lacks the
  // bit gets the divergent finding alone.
  if (needs_exec && runenv::hostOS != "windows" && !execBitPresent(p))
    return wrongMode(destination);
  return std::nullopt;
}

}  // namespace

bool execBitPresent(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

std::optional<in::DoctorFinding> checkScaffoldArtifact(const std::string& p,
                                                       const std::string& destination,
                                                       std::string_view expected, bool required,
                                                       bool needs_exec) {
  return check(p, destination, {expected}, required, needs_exec);
}

std::optional<in::DoctorFinding> checkValidateScriptArtifact(
    const std::string& p, const std::string& destination, const harness::ScaffoldConfig& settings) {
  // Built from the settings read out of vorlane.yaml; discovery's fixed template is accepted too,
  // and the script must be present and executable.
  const std::string init_form = buildValidateScript(settings);
  return check(p, destination, {init_form, discoverValidateScriptTemplate()}, true, true);
}

Result<std::vector<in::DoctorFinding>> RunScaffoldDoctor(const std::string& project_dir) {
  std::vector<in::DoctorFinding> out;
  // A project without vorlane.yaml yields no findings and no error; this path is still resolved
  // against the current directory.
  if (!fs::Stat(path::Join(project_dir, "vorlane.yaml")).ok()) return out;
  Result<std::string> wd = fs::Getwd();
  if (!wd.ok()) return Wrap("scaffold doctor: getwd", std::move(wd).take_error());
  // The files are addressed below `dir` after the change of directory too.
  const std::string dir = path::IsAbs(project_dir) ? project_dir : path::Join(*wd, project_dir);
  // loadUpdateConfig takes no directory argument and runs only after this change of directory.
  if (::chdir(dir.c_str()) != 0)
    return Wrap("scaffold doctor: chdir " + dir, fs::ErrnoError("chdir", dir, errno));
  // Set up right after the change, so every return below, including VORLANE_TRY's error return,
  // happens with it in scope.
  ChdirBack back(*wd);
  VORLANE_TRY(settings, loadUpdateConfig());

  auto add = [&](std::optional<in::DoctorFinding> f) {
    if (f) out.push_back(std::move(*f));
  };
  auto at = [&](std::string_view rel) { return path::Join(dir, rel); };

  add(checkValidateScriptArtifact(at("scripts/vorlane-validate.sh"), "scripts/vorlane-validate.sh",
                                  settings));
  const struct {
    std::string_view rel, text;
  } scripts[] = {
      {"scripts/vorlane-attention-signal.sh", attentionSignalScriptTemplate()},
      {"scripts/vorlane-attention-cleanup.sh", attentionCleanupScriptTemplate()},
      {"scripts/vorlane-credential-guard.sh", hookspec::credentialGuardScriptTemplate()},
      {"scripts/vorlane-git-branch-guard.sh", hookspec::gitBranchGuardScriptTemplate()},
  };
  for (const auto& s : scripts)
    add(checkScaffoldArtifact(at(s.rel), std::string(s.rel), s.text, true, true));

  // The prompts are checked only when their directory exists; once it does, each is required, with
  // no execute bit needed.
  if (fs::Stat(at(kClaudeCommandsDir)).ok()) {
    for (const auto& [name, text] : slashCommandTemplates()) {
      const std::string rel = std::string(kClaudeCommandsDir) + "/" + name;
      add(checkScaffoldArtifact(at(rel), rel, text, true, false));
    }
  }

  const bool producer = IsProducerModule(dir);
  const bool discover = discoverWorkflowPresent(dir);
  const std::string gate(kGateWorkflowPath);
  // Any CI value other than these two checks no CI file at all.
  if (settings.CI == "gitlab-ci") {
    add(checkScaffoldArtifact(at(kGitLabCIPath), std::string(kGitLabCIPath), gitlabCIText(kVersion),
                              true, false));
  } else if (settings.CI == "github-actions") {
    // A gate deferred to the discovery workflow is not missing.
    std::optional<in::DoctorFinding> f =
        checkScaffoldArtifact(at(gate), gate, gateWorkflowText(producer, kVersion), true, false);
    // Only the missing finding is dropped: with the discovery workflow present and no gate file
    // nothing is reported, but a differing gate file is still divergent.
    if (!(f && f->FindingKind == in::kFindingScaffoldMissing && discover)) add(std::move(f));
  }
  if (gateWorkflowPresent(dir) && discover) out.push_back(duplicatedWorkflows());
  if (discover)
    add(checkScaffoldArtifact(at(kDiscoverWorkflowPath), std::string(kDiscoverWorkflowPath),
                              ValidateWorkflowYAML(producer), true, false));

  // stable_sort keeps check order within one destination, so the duplication finding stays ahead
  // of the discovery workflow's own finding.
  std::stable_sort(out.begin(), out.end(),
                   [](const in::DoctorFinding& a, const in::DoctorFinding& b) {
                     return a.Destination < b.Destination;
                   });
  return out;
}

}  // namespace vorlane::scaffold
