// `vorlane discover`: scans an existing project and prints what governance it
// already has with a score; `--init` writes a calibrated vorlane.yaml and
// installs the gates, `--bootstrap-log` adds retroactive transition lines for
// roadmaps already done.
#include <fmt/format.h>

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "commands/commands.h"
#include "discover/bootstrap_log.h"
#include "discover/gates.h"
#include "discover/scan.h"
#include "harness/rules.h"
#include "i18n/i18n.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "scaffold/next_steps.h"
#include "scaffold/steps.h"

namespace vorlane::commands {

namespace {

// Prints one line per scanned aspect: a check mark when the aspect is present, and a warning when
// it is absent or "none". The score comes last. Counts are left-aligned to four columns, e.g. 12
// ADRs in docs/adr print "✓ ADRs found:      12    (docs/adr)".
void printReport(std::ostream& out, const discover::ScanResult& r) {
  if (r.ADRCount < 1)
    out << "⚠ No ADRs found\n";
  else
    out << fmt::format("✓ ADRs found:      {:<4}  ({})\n", r.ADRCount, text::Join(r.ADRDirs, ", "));
  if (r.REQCount < 1)
    out << "⚠ No REQs found\n";
  else
    out << fmt::format("✓ REQs found:      {:<4}  ({})\n", r.REQCount, r.REQDir);
  if (r.RoadmapCount < 1) {
    out << "⚠ No roadmaps found\n";
  } else {
    // Only by_agent gets a longer label; any other namespacing value is printed as it is.
    const std::string layout =
        r.RoadmapNamespacing == "by_agent" ? "by_agent mode" : r.RoadmapNamespacing;
    out << fmt::format("✓ Roadmaps found:  {:<4}  ({} — {})\n", r.RoadmapCount, r.RoadmapDir,
                       layout);
  }
  if (!r.Agents.empty()) out << "✓ Agents detected: " << text::Join(r.Agents, ", ") << "\n";
  out << (r.HasConfig ? "✓ vorlane.yaml found\n"
                      : "⚠ No vorlane.yaml — run with --init to generate one\n");
  out << (r.HasLog ? "✓ .vorlane-log found\n"
                   : "⚠ No .vorlane-log — run with --bootstrap-log to create retroactive history\n");
  if (r.Hooks == "none")
    out << "⚠ No hook framework detected\n";
  else
    out << "✓ Hooks: " << r.Hooks << "\n";
  if (r.CI == "none")
    out << "⚠ No CI system detected\n";
  else
    out << "✓ CI: " << r.CI << "\n";
  // The suggested test framework is advice only; nothing here writes it into the configuration.
  if (!r.TestFramework.empty())
    out << "Suggested test framework: " << r.TestFramework
        << " (add to vorlane.yaml as agent_conventions: if correct)\n";
  out << "\nGovernance Score: " << r.Score << "/100\n";
}

/// `--init`. False when vorlane.yaml already exists: the command then ends
/// without doing anything else.
Result<bool> initProject(std::ostream& out, const std::string& cwd, const std::string& root,
                         const discover::ScanResult& scan) {
  // An existing vorlane.yaml is never overwritten: the command warns and returns false before any
  // write.
  const std::string config_path = path::Join(root, "vorlane.yaml");
  if (fs::Exists(config_path)) {
    out << "\n⚠ vorlane.yaml already exists — remove it first if you want to regenerate\n";
    return false;
  }
  Status written = pathguard::WriteInPlace(root, config_path, discover::GenerateYAML(scan), 0644,
                                           pathguard::WriteMode::kExclusive);
  if (!written.ok()) {
    Error e = std::move(written).take_error();
    // Guard refusals pass through unwrapped so their message stays as the guard wrote it; every
    // other failure gets the "writing vorlane.yaml" prefix.
    if (e.kind == ErrorKind::kRefused) return e;
    return Wrap("writing vorlane.yaml", std::move(e));
  }
  out << "\n✓ vorlane.yaml generated\n";

  // From here on the configuration stands: what fails is only reported.
  if (Status s = discover::InstallGates(cwd, out, scan); !s.ok())
    out << "⚠ gates install partial: " << s.error().message << "\n";
  else
    out << "✓ governance gates installed\n";
  if (Status s = harness::InjectRulesDetected(cwd); !s.ok())
    out << "⚠ agent rules inject partial: " << s.error().message << "\n";
  else
    out << "✓ vorlane rules injected into agent config files\n";
  // injectHooksDetected may be unset, and an unset hook counts as success, so the next steps are
  // still printed in that case.
  Status hooks = scaffold::injectHooksDetected ? scaffold::injectHooksDetected(cwd) : Status::Ok();
  if (!hooks.ok()) {
    out << "  ⚠ agent hooks: " << hooks.error().message << "\n";
  } else {
    out << "  ✓ agent hooks configurados\n";
    // Next steps are printed only when hook injection succeeded.
    scaffold::PrintArchitectNextSteps(cwd, out);
  }
  return true;
}

}  // namespace

std::unique_ptr<cli::Command> newDiscoverCmd() {
  auto c = cli::NewCommand("discover", "");
  c->short_lazy = [] { return i18n::T("discover.description"); };
  c->flags.Bool("init", 0, false, "generate vorlane.yaml calibrated for this project");
  c->flags.Bool("bootstrap-log", 0, false, "create retroactive .vorlane-log from done/ files");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // The scan works from the working directory, while writes go under the resolved root; a root
    // that cannot be resolved stops the command before anything is printed.
    VORLANE_TRY(cwd, runenv::getwd());
    VORLANE_TRY(root, pathguard::ResolveRoot(cwd));
    std::ostream& out = cmd.Out();
    out << "vorlane discover — scanning " << cwd << "\n\n";
    Result<discover::ScanResult> scan = discover::Scan(cwd);
    if (!scan.ok()) return Wrap("scanning", std::move(scan).take_error());
    printReport(out, *scan);

    if (cmd.GetBool("init")) {
      VORLANE_TRY(initialised, initProject(out, cwd, root, *scan));
      // When --init finds an existing vorlane.yaml the command succeeds here and --bootstrap-log
      // is skipped as well.
      if (!initialised) return Status::Ok();
    }
    if (cmd.GetBool("bootstrap-log")) {
      // This runs after --init when both flags are given, so the log is written only if
      // initialisation went ahead.
      VORLANE_TRY(log, discover::BootstrapLog(root, cwd, *scan));
      out << "✓ bootstrap log written to " << log.path << " (" << log.added << " new entries)\n";
    }
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
