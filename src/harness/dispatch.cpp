/*
 * Maps each known harness to its hook writer and to a detector that looks for its marker files in
 * a project directory. The writers run either for every detected harness or for harnesses named by
 * the caller. Both runs go on past a failing writer and report each failure, prefixed with the
 * tool name, through partialFailure.
 */
#include "base/fs.h"
#include "base/path.h"
#include "harness/files.h"
#include "harness/hooks.h"

namespace vorlane::harness {

namespace {

// A marker counts when a status query through links succeeds: a dangling
// link does not show that the harness is in use.
std::function<bool(const std::string&)> AnyOf(std::vector<std::string> markers) {
  return [markers = std::move(markers)](const std::string& dir) {
    for (const std::string& m : markers)
      if (fs::Stat(path::Join(dir, m)).ok()) return true;
    return false;
  };
}

}  // namespace

const std::vector<HookInjector>& hookInjectors() {
  // A function-local static is built on the first call and reused afterward. Its row order sets
  // the order in which writers run and in which failures are listed.
  static const std::vector<HookInjector> table = {
      {"claude", InjectClaudeHooks, AnyOf({".claude", "CLAUDE.md"})},
      {"codex", InjectCodexHooks, AnyOf({"AGENTS.md", ".codex"})},
      {"gemini", InjectGeminiHooks, AnyOf({"GEMINI.md", ".gemini"})},
      {"kiro", InjectKiroHooks, AnyOf({".kiro"})},
      {"copilot", InjectCopilotHooks, AnyOf({".github/copilot-instructions.md"})},
      {"cursor", InjectCursorHooks, AnyOf({".cursor"})},
      {"windsurf", InjectWindsurfHooks, AnyOf({".windsurfrules"})},
      {"amazonq", InjectAmazonQHooks, AnyOf({".amazonq"})},
  };
  return table;
}

Status InjectHooksDetected(const std::string& dir) {
  std::vector<std::string> failures;
  for (const HookInjector& row : hookInjectors()) {
    if (!row.detect(dir)) continue;
    if (Status s = row.inject(dir); !s.ok())
      failures.push_back(std::string(row.tool) + ": " + s.error().message);
  }
  return partialFailure(failures);
}

Status InjectHooksForTools(const std::vector<std::string>& tools, const std::string& dir) {
  std::vector<std::string> failures;
  for (const std::string& tool : tools)
    for (const HookInjector& row : hookInjectors()) {
      // A name missing from the table is skipped without any error. The break ends the search at
      // the first matching row, so a name given twice runs its writer twice.
      if (row.tool != tool) continue;
      if (Status s = row.inject(dir); !s.ok()) failures.push_back(tool + ": " + s.error().message);
      break;
    }
  return partialFailure(failures);
}

}  // namespace vorlane::harness
