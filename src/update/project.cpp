/*
 * Runs the project update in two forms. Update changes into the project, runs a fixed sequence of
 * writers, prints a ✓ or ⚠ line for each step and carries on past most failures. UpdateProject
 * loads the configuration, works out the declared target ids, keeps the requested ones in declared
 * order, and passes each to runProjectTarget. runProjectTarget picks a writer lambda and hands it,
 * with the target's compared paths, to runFileTarget. comparedPaths is the one table from ids to
 * files, and it feeds the display paths, the dry-run sandbox inclusion list and the comparison.
 */
#include "update/project.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "harness/hooks.h"
#include "harness/rules.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/layout.h"
#include "scaffold/next_steps.h"
#include "scaffold/project_files.h"
#include "scaffold/scripts.h"
#include "scaffold/update_config.h"
#include "scaffold/writes.h"
#include "update/adr_dirs.h"
#include "update/filestate.h"
#include "update/project_writers.h"
#include "update/sandbox.h"

namespace vorlane::update {

namespace {

// Every file the agent-hooks target compares: the harness hook configurations plus the four
// scripts its writer also generates. projectTargetPath shows the signal and cleanup scripts as one
// pattern.
constexpr std::string_view kHookFiles[] = {".claude/settings.json",
                                           ".codex/hooks.json",
                                           ".gemini/settings.json",
                                           ".kiro/hooks/vorlane-attention.json",
                                           ".github/hooks/vorlane-attention.json",
                                           ".cursor/hooks.json",
                                           "scripts/vorlane-attention-signal.sh",
                                           "scripts/vorlane-attention-cleanup.sh",
                                           "scripts/vorlane-credential-guard.sh",
                                           "scripts/vorlane-git-branch-guard.sh",
                                           ".windsurf/hooks.json",
                                           ".amazonq/cli-agents/q_cli_default.json"};

// All three CI files are listed whatever settings.CI says, so a dry run copies each of them and a
// change to any of them is compared.
constexpr std::string_view kCIFiles[] = {scaffold::kGateWorkflowPath, scaffold::kGitLabCIPath,
                                         scaffold::kDiscoverWorkflowPath};

/// The harnesses' instruction files, in their table's order.
std::vector<std::string> rulesFilePaths() {
  std::vector<std::string> out;
  for (const harness::RulesFile& f : harness::rulesFiles()) out.emplace_back(f.file);
  return out;
}

/// The instruction files by which the hook writers recognise a harness in
/// use (the Cursor rules file is not one of them).
std::vector<std::string> harnessMarkers() {
  std::vector<std::string> out;
  for (const harness::RulesFile& f : harness::rulesFiles())
    if (f.tool != "cursor") out.emplace_back(f.file);
  return out;
}

// The single file the validate-script target compares.
constexpr std::string_view kValidateScript = "scripts/vorlane-validate.sh";

// Only "lefthook" gives lefthook.yml; every other Hooks value maps to the husky hook. git-hooks is
// declared only for husky or lefthook, so in practice the fallback serves husky.
std::string gitHooksFile(const harness::ScaffoldConfig& settings) {
  return settings.Hooks == "lefthook" ? "lefthook.yml" : ".husky/pre-commit";
}

/// The files a target compares; empty for the Codex target.
std::vector<std::string> comparedPaths(const std::string& id,
                                       const harness::ScaffoldConfig& settings) {
  // Ids not matched here, such as codex-project-agents, get an empty list. buildSandboxInclusion
  // therefore copies nothing for them, and runProjectTarget deals with codex before it consults
  // this table.
  if (id == "agent-rules") return rulesFilePaths();
  if (id == "agent-hooks") return {std::begin(kHookFiles), std::end(kHookFiles)};
  if (id == "validate-script") return {std::string(kValidateScript)};
  if (id == "ci-workflow") return {std::begin(kCIFiles), std::end(kCIFiles)};
  if (id == "git-hooks") return {gitHooksFile(settings)};
  // claude-commands compares the whole commands directory as a single path.
  if (id == "claude-commands") return {std::string(scaffold::kClaudeCommandsDir)};
  return {};
}

// Any Stat failure counts as absent, not only a missing entry.
bool exists(const std::string& dir, std::string_view rel) {
  return fs::Stat(path::Join(dir, rel)).ok();
}

// Reads s.error(), so callers pass only a failed status.
void warn(std::ostream& out, std::string_view what, const Status& s) {
  out << "  ⚠ " << what << ": " << s.error().message << "\n";
}

}  // namespace

// A project without vorlane.yaml stops here, before ADR registration or any change of directory.
Status Update(const std::string& dir, std::ostream& out) {
  if (!fs::Stat(path::Join(dir, "vorlane.yaml")).ok())
    return MakeError(std::string(kNoProjectConfig));
  // Registration runs with dir as given and before the chdir; its failure only warns.
  if (Status s = ensureGlobalADRDirRegistered(dir, out); !s.ok()) warn(out, "adr_dirs", s);

  // Back to where the process was at the end (when that could be found).
  scaffold::ChdirBack back(fs::Getwd().value_or(""));
  // The ChdirBack guard already exists, so every return from here on, the VORLANE_TRY below
  // included, restores the previous directory. If Getwd failed, the guard was given an empty path.
  if (::chdir(dir.c_str()) != 0)
    return Wrap("não foi possível mudar para " + dir, fs::ErrnoError("chdir", dir, errno));
  // The configuration is read relative to the working directory, so this must follow the chdir.
  VORLANE_TRY(settings, scaffold::loadUpdateConfig());

  out << "vorlane update — re-aplicando templates atuais...\n\n";
  // Rules and hooks take dir explicitly. The script, .gitignore, CI and command generators below
  // get "" or no directory and write relative to the working directory.
  if (Status s = harness::InjectRulesDetected(dir); !s.ok())
    warn(out, "agent rules", s);
  else
    out << "  ✓ agent rules atualizadas\n";
  if (Status s = harness::InjectHooksDetected(dir); !s.ok())
    warn(out, "agent hooks", s);
  else
    out << "  ✓ agent hooks atualizados\n";
  // Runs only when AGENTS.md or .codex is present. It is the one step whose failure ends the
  // update, with an error read as "codex integration update: codex integration identity: <cause>".
  if (exists(dir, "AGENTS.md") || exists(dir, ".codex"))
    if (Status s = updateDetectedCodexIntegrations(dir, out); !s.ok())
      return Wrap("codex integration update", std::move(s).take_error());

  if (Status s = scaffold::generateValidateScript(settings, out); !s.ok())
    warn(out, "validate script", s);
  if (Status s = scaffold::GenerateAttentionScripts("", out); !s.ok())
    warn(out, "attention scripts", s);
  if (Status s = scaffold::GenerateCredentialGuardScript("", out); !s.ok())
    warn(out, "credential guard script", s);
  if (Status s = scaffold::GenerateGitBranchGuardScript("", out); !s.ok())
    warn(out, "git branch guard script", s);
  if (Status s = scaffold::generateGitIgnore(out); !s.ok()) warn(out, ".gitignore", s);

  // "atualizado" only for a file actually written: an unknown `ci` value or
  // a gate deferred to the discovery workflow writes none.
  bool wrote = false;
  // generateCIWorkflow sets wrote through the pointer only when it writes a file.
  if (Status s = scaffold::generateCIWorkflow(settings, out, &wrote); !s.ok())
    warn(out, "CI workflow", s);
  else if (wrote)
    out << "  ✓ CI workflow atualizado\n";
  // false means the discovery workflow is absent or the path guard refused it, so no line is
  // printed.
  if (Result<bool> refreshed = refreshDiscoverGitHubActionsWorkflowIfPresent(dir); !refreshed.ok())
    warn(out, "CI workflow (discover)", Status(refreshed.error()));
  else if (*refreshed)
    out << "  ✓ CI workflow (discover) atualizado\n";

  (void)updateHooksSurgicalEntry(dir, settings, out);

  if (Status s = scaffold::generateClaudeCommandsInner(true, out); !s.ok())
    warn(out, "Claude commands", s);
  else
    out << "  ✓ .claude/commands/vorlane/ atualizado\n";

  out << "\n✓ vorlane update concluído\n";
  scaffold::PrintArchitectNextSteps(dir, out);
  return Status::Ok();
}

// The order here is the run order. selectDeclaredTargets keeps it whatever order the targets were
// requested in. Example: CI "none", Hooks "husky", no discovery workflow gives agent-rules,
// agent-hooks, codex-project-agents, validate-script, git-hooks, claude-commands.
std::vector<std::string> projectTargetIDs(const harness::ScaffoldConfig& settings,
                                          bool discover_workflow_present) {
  std::vector<std::string> ids = {"agent-rules", "agent-hooks", "codex-project-agents",
                                  "validate-script"};
  // An empty or "none" CI still declares ci-workflow when the discovery workflow exists, because
  // the refresh has a file to rewrite.
  if ((!settings.CI.empty() && settings.CI != "none") || discover_workflow_present)
    ids.push_back("ci-workflow");
  if (settings.Hooks == "husky" || settings.Hooks == "lefthook") ids.push_back("git-hooks");
  ids.push_back("claude-commands");
  return ids;
}

std::string projectTargetPath(const std::string& id, const harness::ScaffoldConfig& settings) {
  // The Codex target compares no files, so its display is fixed text.
  if (id == "codex-project-agents") return ".codex/agents, .agents/skills";
  std::vector<std::string> shown;
  // For agent-hooks the twelve compared paths become eleven entries: signal turns into the pattern
  // and cleanup is dropped.
  for (const std::string& p : comparedPaths(id, settings)) {
    // The two attention scripts show as one pattern.
    if (p == "scripts/vorlane-attention-cleanup.sh") continue;
    shown.push_back(p == "scripts/vorlane-attention-signal.sh" ? "scripts/vorlane-attention-*.sh"
                                                               : p);
  }
  return text::Join(shown, ", ");
}

std::vector<std::string> buildSandboxInclusion(const std::vector<std::string>& selected,
                                               const harness::ScaffoldConfig& settings) {
  // The set sorts and removes duplicates. vorlane.yaml is always copied, so a writer that reads
  // the project configuration under the copy finds it.
  std::set<std::string> paths = {"vorlane.yaml"};
  for (const std::string& id : selected) {
    for (const std::string& p : comparedPaths(id, settings)) paths.insert(p);
    // The hook writers detect harnesses by these instruction files. Without them in the copy, a
    // dry run would find no harness to write hooks for.
    if (id == "agent-hooks")
      for (std::string& marker : harnessMarkers()) paths.insert(std::move(marker));
  }
  return {paths.begin(), paths.end()};
}

TargetResult runProjectTarget(const std::string& id, const std::string& dir,
                              const UpdateOptions& options, const harness::ScaffoldConfig& settings,
                              std::ostream& out) {
  // Computed once and reused in every result this target returns.
  const std::string display = projectTargetPath(id, settings);
  // Codex does not go through runFileTarget. With neither AGENTS.md nor .codex present it reports
  // missing rather than failed.
  if (id == "codex-project-agents") {
    if (!exists(dir, "AGENTS.md") && !exists(dir, ".codex"))
      return {id, std::string(kMissing), display, ""};
    if (Status s = codexProjectAgentsApply(dir, options); !s.ok())
      return {id, std::string(kFailed), display, s.error().message};
    return {id, std::string(kUpdated), display, ""};
  }

  // Each writer takes the directory, so runFileTarget decides where it runs. Writers whose
  // generators use relative paths wrap themselves in withChdir.
  std::function<Status(const std::string&)> writer;
  if (id == "agent-rules") {
    writer = [](const std::string& d) { return harness::InjectRulesDetected(d); };
  } else if (id == "agent-hooks") {
    // Hooks first, then the three script generators, in order; the first failure is returned and
    // the steps after it are skipped.
    writer = [&out](const std::string& d) {
      return withChdir(d, [&]() -> Status {
        if (Status s = harness::InjectHooksDetected(d); !s.ok()) return s;
        if (Status s = scaffold::GenerateAttentionScripts("", out); !s.ok()) return s;
        if (Status s = scaffold::GenerateCredentialGuardScript("", out); !s.ok()) return s;
        return scaffold::GenerateGitBranchGuardScript("", out);
      });
    };
  } else if (id == "validate-script") {
    writer = [&](const std::string& d) {
      return withChdir(d, [&] { return scaffold::generateValidateScript(settings, out); });
    };
  } else if (id == "ci-workflow") {
    // The CI file is written first, then the discovery workflow is refreshed. A false refresh
    // (absent or refused) is not an error.
    writer = [&](const std::string& d) -> Status {
      if (Status s = withChdir(d, [&] { return scaffold::generateCIWorkflow(settings, out); });
          !s.ok())
        return s;
      if (Result<bool> r = refreshDiscoverGitHubActionsWorkflowIfPresent(d); !r.ok())
        return std::move(r).take_error();
      return Status::Ok();
    };
  } else if (id == "git-hooks") {
    // The entry reports its own problems; the target does not fail on them.
    writer = [&](const std::string& d) {
      return withChdir(d, [&] {
        (void)updateHooksSurgicalEntry(d, settings, out);
        return Status::Ok();
      });
    };
  } else if (id == "claude-commands") {
    writer = [&](const std::string& d) {
      return withChdir(d, [&] { return scaffold::generateClaudeCommandsInner(true, out); });
    };
  } else {
    // An unknown id yields a failed result rather than an error. UpdateProject has already
    // filtered ids against the declared list, so only direct callers reach this.
    return {id, std::string(kFailed), display, "unknown target \"" + id + "\""};
  }
  // The writer and the compared paths go to runFileTarget, which produces this target's result.
  return runFileTarget(id, display, dir, comparedPaths(id, settings), writer, options);
}

Result<UpdateReport> UpdateProject(const std::string& dir, const UpdateOptions& options,
                                   std::ostream& out) {
  // Same early check as Update, before any directory change.
  if (!fs::Stat(path::Join(dir, "vorlane.yaml")).ok())
    return MakeError(std::string(kNoProjectConfig));
  harness::ScaffoldConfig settings;
  std::optional<Error> load_error;
  // The load failure is kept in load_error and the lambda still returns Ok. entered therefore
  // fails only when dir cannot be entered, which alone gets the "loading vorlane.yaml:" prefix; a
  // configuration error is returned as is.
  Status entered = withChdir(dir, [&]() -> Status {
    Result<harness::ScaffoldConfig> s = scaffold::loadUpdateConfig();
    if (!s.ok())
      load_error = s.error();
    else
      settings = *s;
    return Status::Ok();
  });
  if (!entered.ok()) return Wrap("loading vorlane.yaml", std::move(entered).take_error());
  if (load_error) return *load_error;

  const std::vector<std::string> declared =
      projectTargetIDs(settings, scaffold::discoverWorkflowPresent(dir));
  // An undeclared requested id returns here, before a sandbox is made or any target runs.
  VORLANE_TRY(selected, selectDeclaredTargets(declared, options.Targets));

  UpdateReport report{"project", options.DryRun, {}};
  // Held in an optional at function scope, so the sandbox lives until return, after every target
  // has run.
  std::optional<Sandbox> sandbox;
  std::string target = dir;
  if (options.DryRun) {
    Result<Sandbox> made = Sandbox::Create();
    if (!made.ok()) return std::move(made).take_error();
    sandbox.emplace(std::move(*made));
    // Only the inclusion list is copied. A copy failure returns before any target runs.
    if (Status s = copyProjectTree(dir, sandbox->dir(), buildSandboxInclusion(selected, settings));
        !s.ok())
      return Wrap("preparing dry-run sandbox", std::move(s).take_error());
    target = sandbox->dir();
  }
  // A failing target is recorded and the rest still run; in a dry run target is the sandbox
  // directory.
  for (const std::string& id : selected)
    report.Targets.push_back(runProjectTarget(id, target, options, settings, out));
  return report;
}

}  // namespace vorlane::update
