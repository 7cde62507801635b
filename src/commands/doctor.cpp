// `vorlane doctor`: every drift between what the system generated and what
// lies on disk, in one report: the installed agents and skills against the
// catalog and the manifests, the scaffold's files against the current
// templates and, with --remote, the repository's branch protection and a
// switched-off hooks path. It writes nothing; each finding names its remedy.
#include "integrations/doctor.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "commands/commands.h"
#include "config/config.h"
#include "forge/doctor_remote.h"
#include "forge/runners.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/installer.h"
#include "scaffold/doctor.h"

namespace vorlane::commands {

namespace {

namespace in = integrations;

constexpr const char* kDoctorLong =
    "Sweep every catalog-managed agents and skills destination, in project and global\n"
    "scope, and report three distinct disk/manifest mismatches that are never merged:\n"
    "\n"
    "  unregistered-write  the file matches the vorlane template but its manifest record\n"
    "                      is missing (a write that was never registered); the remedy\n"
    "                      adopts it into the manifest.\n"
    "  unknown-content     a foreign or drifted file that `agents install` refuses as an\n"
    "                      \"unmanaged artifact\"; remove it, or replace it with\n"
    "                      `install --force`.\n"
    "  hand-modified       a file edited after vorlane wrote it; adopting the edit is a\n"
    "                      human decision.\n"
    "\n"
    "A destination registered under another claim is never reported. The scaffold's\n"
    "generated scripts, slash-command prompts and CI workflows are compared with the\n"
    "templates of this version as well. Each finding prints a ready-to-copy remediation\n"
    "command; the doctor itself writes nothing.\n"
    "\n"
    "--remote adds the optional check of the repository's GitHub branch protection\n"
    "(required_status_checks, enforce_admins) and of a neutralized core.hooksPath.\n"
    "Without it the doctor stays offline and needs no credential. With it, a missing\n"
    "credential, one without admin access to the repository, or a forge other than\n"
    "GitHub gives \"not-evaluated\": a third state, distinct from a pass and from a\n"
    "finding.";

/// The eleven kinds, in the order of the report's count line.
constexpr std::array<std::string_view, 11> kKinds = {
    in::kFindingUnregisteredWrite,
    in::kFindingHandModified,
    in::kFindingUnknownContent,
    in::kFindingScaffoldDivergent,
    in::kFindingScaffoldMissing,
    in::kFindingScaffoldWrongMode,
    in::kFindingRequiredStatusChecksMissing,
    in::kFindingEnforceAdminsDisabled,
    in::kFindingHooksPathNeutralized,
    in::kFindingNotEvaluated,
    in::kFindingScaffoldWorkflowDuplicated,
};

/// The findings of the artifact doctor, then the scaffold doctor's, then,
/// with `remote`, the remote doctor's.
Result<std::vector<in::DoctorFinding>> runDoctor(bool remote) {
  // The catalog, manager, identity and config are all loaded before any check runs, and a failure
  // in any of them aborts the doctor with no partial report. Only the identity and scaffold
  // failures get a doctor-specific prefix.
  VORLANE_TRY(catalog, in::LoadCatalog());
  VORLANE_TRY(manager, in::integrationsManager());
  Result<identity::IdentityConfig> ident = identity::LoadIdentity(manager.Home);
  if (!ident.ok()) return Wrap("doctor: identidade invalida", std::move(ident).take_error());
  VORLANE_TRY(cfg, config::Load());
  const in::AgentModels models(cfg.AgentModels.begin(), cfg.AgentModels.end());

  VORLANE_TRY(findings, in::RunDoctor(catalog, manager, models, *ident));
  Result<std::vector<in::DoctorFinding>> scaffold =
      scaffold::RunScaffoldDoctor(manager.ProjectRoot);
  if (!scaffold.ok()) return Wrap("doctor: scaffold scan", std::move(scaffold).take_error());
  // Scaffold findings go after the artifact findings and remote ones go last; this order is the
  // order of the detailed report.
  findings.insert(findings.end(), scaffold->begin(), scaffold->end());
  if (remote) {
    // The remote check yields findings rather than a Result. Per the help text, a missing
    // credential, no admin access or another forge show up as not-evaluated findings instead of
    // errors.
    std::vector<in::DoctorFinding> r = forge::runDoctorRemote(
        forge::defaultGitExec, forge::defaultExecForgeAPI, {}, cfg.Forge, manager.ProjectRoot);
    findings.insert(findings.end(), r.begin(), r.end());
  }
  return std::move(findings);
}

// Each kind in kKinds is counted by its own pass over the list and printed even when its count is
// zero. A finding whose kind is missing from kKinds still counts in the total and gets its own
// detail entry, but appears in no per-kind count.
void printDoctorReport(std::ostream& out, const std::vector<in::DoctorFinding>& findings) {
  if (findings.empty()) {
    out << "vorlane doctor: no mismatches found -- disk matches the manifest for every "
           "catalog-managed artifact and all scaffold templates.\n";
    return;
  }
  out << "vorlane doctor: " << findings.size() << " finding(s) -- ";
  for (size_t i = 0; i < kKinds.size(); ++i) {
    size_t n = 0;
    for (const in::DoctorFinding& f : findings) n += f.FindingKind == kKinds[i] ? 1 : 0;
    out << (i == 0 ? "" : ", ") << n << " " << kKinds[i];
  }
  out << "\n\n";
  for (size_t i = 0; i < findings.size(); ++i) {
    const in::DoctorFinding& f = findings[i];
    // A blank line separates the entries; each entry shows its kind in brackets, then its
    // destination, then an indented remedy.
    if (i > 0) out << "\n";
    out << "[" << f.FindingKind << "] " << f.Destination << "\n  remedy: " << f.Remedy << "\n";
  }
}

}  // namespace

std::unique_ptr<cli::Command> newDoctorCmd() {
  auto cmd = cli::NewCommand("doctor",
                             "Detect artifacts on disk missing from the manifest, distinguishing "
                             "hand-modified artifacts from unknown content");
  cmd->long_text = kDoctorLong;
  cmd->flags.Bool("json", 0, false, "Emit findings as a JSON array instead of the text report");
  cmd->flags.Bool(
      "remote", 0, false,
      "Also check GitHub branch protection (required_status_checks, enforce_admins) and local "
      "core.hooksPath neutralization. Requires network + a GitHub credential with admin access; "
      "absence of either is reported as not-evaluated, never as a pass (ADR-2026-09-02).");
  // No argument check: words after the command are ignored.
  cmd->run = [](cli::Command& c, const cli::Args&) -> Status {
    VORLANE_TRY(findings, runDoctor(c.GetBool("remote")));
    if (c.GetBool("json")) {
      // ordered_json keeps each finding's keys in insertion order. No findings print as an empty
      // array, not as the no-mismatch sentence.
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const in::DoctorFinding& f : findings) list.push_back(in::DoctorFindingJSON(f));
      c.Out() << json::Write(list, {.indent = true, .escape_html = true}) << "\n";
    } else {
      printDoctorReport(c.Out(), findings);
    }
    // The stream state is checked after writing, so a failed write of the report becomes an error
    // even though the findings were computed.
    if (!c.Out()) return MakeError("doctor: writing the report failed");
    // Findings alone never make the command fail: it succeeds whether or not anything was found.
    return Status::Ok();
  };
  return cmd;
}

}  // namespace vorlane::commands
