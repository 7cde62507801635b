/*
 * Installs the governance gates in an existing project. InstallGates resolves the project root
 * once, then writes the validate script, then the pre-commit hook, then the CI workflow, stopping
 * at the first failure; after that it runs the scripts and agent hooks, whose failures only print
 * warnings. installHook picks a route by hook manager: husky, lefthook, or a fresh husky or
 * lefthook set-up. Every file write goes through pathguard::WriteInPlace against that root, in
 * append, truncate or exclusive mode. Installers run through runInstaller, which only prints how
 * each one went.
 */
#include "discover/gates.h"

#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "discover/external.h"
#include "discover/write_error.h"
#include "forge/adapter.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/git_hooks.h"
#include "scaffold/layout.h"
#include "scaffold/scripts.h"
#include "scaffold/steps.h"
#include "scaffold/validate_workflow.h"
#include "scaffold/writes.h"

namespace vorlane::discover {

namespace {

// This and kValidateRun hold the same text for two roles: the file written below root, and the
// command that lefthookEdit looks for and inserts.
constexpr std::string_view kValidateScriptRel = "scripts/vorlane-validate.sh";
constexpr std::string_view kHuskyPreCommitRel = ".husky/pre-commit";
constexpr std::string_view kValidateRun = "scripts/vorlane-validate.sh";

/// Appends the husky hook line to .husky/pre-commit (created 0755).
Status appendHuskyLine(const std::string& root, const std::string& open_ctx,
                       const std::string& write_ctx) {
  // The directory must exist before the append, because WriteInPlace only writes the file itself.
  if (Status s = scaffold::ensureDir(root, ".husky"); !s.ok())
    return scaffold::wrapWrite("creating .husky dir", std::move(s));
  // Append mode adds another copy of the line on every call. The 0755 mode takes effect only when
  // the file is created.
  return wrapFileError(pathguard::WriteInPlace(root, path::Join(root, kHuskyPreCommitRel),
                                               kHuskyHookLine, 0755, pathguard::WriteMode::kAppend),
                       open_ctx, write_ctx);
}

/// Adds the validate entry to the lefthook file `target` whose text is
/// `text`: false (and the warning) when its pre-commit block has no
/// "commands:" line.
Result<bool> addLefthookEntry(const std::string& root, const std::string& target,
                              std::string_view text, std::ostream& out,
                              const std::string& open_ctx, const std::string& write_ctx) {
  // lefthookEdit reads the existing text and chooses one of three outcomes: no commands section,
  // append at the end, or replace the text with the entry inserted.
  scaffold::LefthookEdit edit = scaffold::lefthookEdit(text, kValidateRun);
  Status written;
  switch (edit.kind) {
    // Nothing is written in this case, and the false result tells installLefthook to skip its
    // "appended" message.
    case scaffold::LefthookEdit::kNoCommands:
      scaffold::warnLefthookNoCommands(out);
      return false;
    // The block starts with a line feed, so it begins on a line of its own even when the file
    // lacks a final newline. For example, "...run: make lint" becomes "...run: make
    // lint\npre-commit:...".
    case scaffold::LefthookEdit::kAppend:
      written = pathguard::WriteInPlace(root, target, kLefthookBlock, 0644,
                                        pathguard::WriteMode::kAppend);
      break;
    case scaffold::LefthookEdit::kReplace:
      // A line in the middle changes: the whole text replaces the file
      // through a temporary file, which keeps the file's mode.
      written = pathguard::WriteInPlace(root, target, edit.text, 0644,
                                        pathguard::WriteMode::kTruncate);
      break;
  }
  // Open and write failures get their own context prefixes; success passes through unchanged.
  if (Status s = wrapFileError(std::move(written), open_ctx, write_ctx); !s.ok())
    return std::move(s).take_error();
  return true;
}

/// Runs one installer and prints how it went; its failure never ends a step.
void runInstaller(const std::string& dir, const std::string& program,
                  const std::vector<std::string>& args, std::ostream& out,
                  const std::string& failed, const std::string& succeeded,
                  const std::string& hint = "") {
  // Uses the default limit, kExternalCommandLimit.
  ExternalRun run = runExternalCommand(dir, program, args);
  if (!run.status.ok()) {
    // Prints the failure prefix, the trimmed output, a line feed and then the optional hint, which
    // is empty unless the caller gives one.
    out << failed << text::TrimSpace(run.output) << "\n" << hint;
    return;
  }
  out << succeeded;
}

}  // namespace

// Truncate mode replaces any existing content but keeps that file's mode, so 0755 applies only to
// a new script.
Status writeValidateScript(const std::string& root) {
  if (Status s = scaffold::ensureDir(root, "scripts"); !s.ok())
    return scaffold::wrapWrite("creating scripts dir", std::move(s));
  const std::string target = path::Join(root, kValidateScriptRel);
  Status s = pathguard::WriteInPlace(root, target, scaffold::discoverValidateScriptTemplate(), 0755,
                                     pathguard::WriteMode::kTruncate);
  if (!s.ok()) return scaffold::wrapWrite("writing validate script", std::move(s));
  return Status::Ok();
}

// Routes are checked in this order: the "husky" value, the "lefthook" value, then any other value.
// For other values, a package.json in dir leads to npm husky, node on PATH leads to npx husky, and
// anything else leads to lefthook.
Status installHook(const std::string& hooks, const std::string& dir, const std::string& root,
                   std::ostream& out) {
  if (hooks == "husky")
    return appendHuskyLine(root, "opening husky pre-commit", "");
  if (hooks == "lefthook") {
    std::string target = path::Join(root, "lefthook.yml");
    // There is no existence check on the fallback, so when neither file exists the read below
    // fails and names .lefthook.yml.
    if (!fs::Exists(target)) target = path::Join(root, ".lefthook.yml");
    Result<std::string> text = fs::ReadRegularFile(target);
    if (!text.ok()) return Wrap("reading lefthook config", std::move(text).take_error());
    // Any mention of "vorlane", even inside a YAML comment, counts as already wired. The call then
    // returns success silently, before any guard check or write.
    if (text::Contains(*text, "vorlane")) return Status::Ok();
    // The guard judges the target before anything is written to it.
    if (Status s = pathguard::RejectAndReport(root, target); !s.ok()) return s;
    Result<bool> added = addLefthookEntry(root, target, *text, out, "opening lefthook config", "");
    if (!added.ok()) return std::move(added).take_error();
    return Status::Ok();
  }
  // package.json is looked for in dir, the directory installers run in, not in the resolved root.
  if (!fs::Exists(path::Join(dir, "package.json"))) {
    // defaultAvailFn answers false while external commands are disabled, so that case falls
    // through to lefthook.
    if (forge::defaultAvailFn("node")) {
      out << "ℹ node detected — using husky via npx (no package.json required)\n";
      return installHuskyNPX(dir, root, out);
    }
    return installLefthook(dir, root, out);
  }
  return installHusky(dir, root, out);
}

// Both the creation and the edit paths reach the lefthook install step unless the file already
// mentions vorlane.
Status installLefthook(const std::string& dir, const std::string& root, std::ostream& out) {
  const std::string target = path::Join(root, "lefthook.yml");
  if (Status s = pathguard::RejectAndReport(root, target); !s.ok()) return s;
  if (!fs::Exists(target)) {
    // Drops the block's leading line feed so a new file starts at "pre-commit:", which gives 85
    // bytes. Exclusive mode matches the finding that nothing exists here yet.
    Status s = pathguard::WriteInPlace(root, target, kLefthookBlock.substr(1), 0644,
                                       pathguard::WriteMode::kExclusive);
    if (!s.ok()) return scaffold::wrapWrite("writing lefthook.yml", std::move(s));
    out << "✓ lefthook.yml created\n";
  } else {
    Result<std::string> text = fs::ReadRegularFile(target);
    if (!text.ok()) return Wrap("reading lefthook.yml", std::move(text).take_error());
    // Returns before the install step, so a second run starts no lefthook process.
    if (text::Contains(*text, "vorlane")) {
      out << "✓ lefthook.yml already contains vorlane entry\n";
      return Status::Ok();
    }
    Result<bool> added = addLefthookEntry(root, target, *text, out, "opening lefthook.yml",
                                          "appending to lefthook.yml");
    if (!added.ok()) return std::move(added).take_error();
    // A false result means the warning about a missing commands section was already printed.
    if (*added) out << "✓ vorlane entry appended to lefthook.yml\n";
  }
  // Reached even when the entry could not be added, so lefthook install still runs.
  if (forge::defaultAvailFn("lefthook")) {
    runInstaller(dir, "lefthook", {"install"}, out, "⚠ lefthook install failed: ",
                 "✓ lefthook install ran successfully\n");
  } else {
    out << "⚠ lefthook not found in PATH — run 'lefthook install' after installing it\n";
  }
  return Status::Ok();
}

namespace {

/// What both husky installers end with: the hook line and its message.
Status finishHusky(const std::string& root, std::ostream& out) {
  // Both contexts are given here, unlike the husky route in installHook, which passes an empty
  // write context.
  if (Status s = appendHuskyLine(root, "opening .husky/pre-commit", "writing .husky/pre-commit");
      !s.ok())
    return s;
  out << "✓ vorlane entry added to .husky/pre-commit\n";
  return Status::Ok();
}

}  // namespace

Status installHusky(const std::string& dir, const std::string& root, std::ostream& out) {
  // The guard runs before the installers, so a refused .husky place starts no npm or npx process.
  if (Status s = pathguard::RejectAndReport(root, path::Join(root, ".husky")); !s.ok()) return s;
  // An installer failure is only printed; the hook line below is appended either way.
  runInstaller(dir, "npm", {"install", "--save-dev", "husky"}, out,
               "⚠ npm install husky failed: ", "✓ husky installed via npm\n");
  runInstaller(dir, "npx", {"husky", "init"}, out, "⚠ npx husky init failed: ",
               "✓ husky initialized\n");
  return finishHusky(root, out);
}

Status installHuskyNPX(const std::string& dir, const std::string& root, std::ostream& out) {
  if (Status s = pathguard::RejectAndReport(root, path::Join(root, ".husky")); !s.ok()) return s;
  // The manual hint is printed only if npx husky init fails.
  runInstaller(dir, "npx", {"husky", "init"}, out, "⚠ npx husky init failed: ",
               "✓ husky initialized via npx\n", "  → install husky manually: npx husky init\n");
  return finishHusky(root, out);
}

Status writeCIWorkflow(const std::string& root, std::ostream& out) {
  const std::string target = path::Join(root, scaffold::kDiscoverWorkflowPath);
  // A refused place is no failure of the installation: the guard's line on
  // standard error is the trace.
  if (!pathguard::RejectAndReport(root, target).ok()) return Status::Ok();
  // Per the header, only a regular vorlane-gate.yml counts; the tests show a link to one does not
  // stop this write.
  if (scaffold::gateWorkflowPresent(root)) {
    out << "  ℹ " << scaffold::kGateWorkflowPath << " já existe — "
        << scaffold::kDiscoverWorkflowPath << " não será escrito (ADR-2026-09-29 D2)\n";
    return Status::Ok();
  }
  // The directory is created before the existence check, even when the workflow file turns out to
  // be present already.
  if (Status s = fs::MkdirAll(path::Join(root, ".github/workflows"), 0755); !s.ok())
    return Wrap("creating workflows dir", std::move(s).take_error());
  // An existing file at the target is kept as it is, with nothing printed.
  if (fs::Exists(target)) return Status::Ok();
  // IsProducerModule picks the producer form of the workflow over the consumer form.
  Status s = pathguard::WriteInPlace(root, target,
                                     scaffold::ValidateWorkflowYAML(scaffold::IsProducerModule(root)),
                                     0644, pathguard::WriteMode::kExclusive);
  if (!s.ok()) return scaffold::wrapWrite("writing CI workflow", std::move(s));
  return Status::Ok();
}

Status InstallGates(const std::string& dir, std::ostream& out, const ScanResult& result) {
  // The project directory with its links resolved, as far as that gets: the
  // place every write below is checked against.
  const std::string root = pathguard::ResolveRoot(dir).value_or(dir);
  // The first three steps stop at the first failure; a later step never runs after an earlier one
  // fails.
  if (Status s = writeValidateScript(root); !s.ok()) return s;
  if (Status s = installHook(result.Hooks, dir, root, out); !s.ok()) return s;
  // No other CI value gets a workflow.
  if (result.CI == "github-actions")
    if (Status s = writeCIWorkflow(root, out); !s.ok()) return s;
  // What follows is best effort: the gates above already stand.
  if (Status s = scaffold::GenerateAttentionScripts(dir, out); !s.ok())
    out << "  ⚠ attention scripts: " << s.error().message << "\n";
  if (Status s = scaffold::GenerateCredentialGuardScript(dir, out); !s.ok())
    out << "  ⚠ credential guard script: " << s.error().message << "\n";
  if (Status s = scaffold::GenerateGitBranchGuardScript(dir, out); !s.ok())
    out << "  ⚠ git branch guard script: " << s.error().message << "\n";
  // The hook injector is an optional callable and is invoked only when it is set.
  if (scaffold::injectHooksDetected)
    if (Status s = scaffold::injectHooksDetected(dir); !s.ok())
      out << "  ⚠ agent hooks: " << s.error().message << "\n";
  return Status::Ok();
}

}  // namespace vorlane::discover
