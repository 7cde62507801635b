#pragma once
// Two files of the project scaffold: the slash-command prompts Claude Code
// offers as /vorlane:<name>, and the Maven pom.xml of a Java back end. The
// texts live here alone; the project update and the scaffold doctor take
// them from these functions.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

inline constexpr std::string_view kClaudeCommandsDir = ".claude/commands/vorlane";

/// The nine prompts (Portuguese Markdown, written verbatim), as pairs of
/// file name and text.
const std::vector<std::pair<std::string, std::string>>& slashCommandTemplates();

/// Writes the prompts into .claude/commands/vorlane/: every one when `force`
/// is set, otherwise only those that do not exist yet. Prints
/// "  ✓ .claude/commands/vorlane (N slash commands)" when nothing was kept,
/// else the line that counts the written and the kept files.
Status generateClaudeCommandsInner(bool force, std::ostream& out);

/// pom.xml for a Spring Boot service named `project_name`: artifact id its
/// slug ("my-app" when empty), name and description the name ("My App"
/// when empty), with "&", "<" and ">" escaped.
std::string pomXMLText(std::string_view project_name);

/// Writes pom.xml in the project root for `cfg.ProjectName`, unless a
/// pom.xml is already there: the project's own file is kept. True when it
/// wrote the file. Prints nothing.
Result<bool> GeneratePomXML(const harness::ScaffoldConfig& cfg);

}  // namespace vorlane::scaffold
