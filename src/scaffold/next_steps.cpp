/*
 * Prints the command for each AI tool whose instruction file exists under `dir`, in the table's
 * order, with "claude" as the fallback when none is found. The hint always ends with the
 * instruction to run the architect guide.
 */
#include "scaffold/next_steps.h"

#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/path.h"

namespace vorlane::scaffold {

void PrintArchitectNextSteps(const std::string& dir, std::ostream& out) {
  struct Tool {
    std::string_view file, command;
  };
  static constexpr Tool kTools[] = {
      {"CLAUDE.md", "claude"},
      {".cursor/rules/vorlane.mdc", "cursor ."},
      {".windsurfrules", "windsurf ."},
      {".github/copilot-instructions.md", "code . (Copilot)"},
      {".amazonq/developer/guidelines.md", "code . (Amazon Q)"},
      {"GEMINI.md", "gemini"},
      {"AGENTS.md", "codex"},
  };
  std::vector<std::string_view> commands;
  for (const Tool& t : kTools)
    if (fs::Stat(path::Join(dir, t.file)).ok()) commands.push_back(t.command);
  if (commands.empty()) commands.push_back("claude");
  out << "\nPróximo passo — inicie com o guia de arquitetura:\n\n";
  for (std::string_view c : commands) out << "  " << c << "\n";
  out << "\n  Execute /vorlane:architect no chat do seu assistente de IA.\n\n";
}

}  // namespace vorlane::scaffold
