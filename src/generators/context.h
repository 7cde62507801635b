#pragma once
// The governance context: a summary of a project's ADRs, REQs, roadmaps and
// validation findings with a score, printed for a language model to read.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "project/frontmatter.h"

namespace vorlane::generators {

/// One governance document in the context.
struct ContextEntry {
  std::string Type;    ///< "ADR", "REQ" or "ROADMAP"
  std::string File;    ///< the file name, without any folder
  std::string Status;  ///< the document's status, or its fallback
  std::string State;   ///< roadmaps: the state folder it lies in; "" otherwise
};

/// Everything the context prints.
struct GovernanceContext {
  int Score = 0;
  std::vector<std::string> Violations;
  std::vector<std::string> Warnings;
  std::vector<ContextEntry> ADRs;
  std::vector<ContextEntry> REQs;
  std::vector<ContextEntry> Roadmaps;
};

/// The frontmatter key `key` of `text` as the document commands read it.
inline std::string contextFrontmatterField(std::string_view text, std::string_view key) {
  return project::FrontmatterLineField(text, key);
}

/// The status of the first line holding "| Status: ": what follows it, cut
/// before the first " |" after it, without trailing white space, ">" and
/// "|", and trimmed. "unknown" when no line holds "| Status: ".
std::string extractInlineStatus(std::string_view text);

/// The governance score from 0 to 100: 20 each for having at least one ADR,
/// one REQ and one roadmap, and 40 when the run found no violation.
int contextScore(bool hasADR, bool hasREQ, bool hasRoadmap, bool noViolation);

/// Gathers the context of the project in the working directory: the ADRs
/// and REQs the locators find, the roadmaps of the wip, backlog, blocked,
/// done and abandoned folders (per agent namespace in a by_agent project),
/// the findings of a full validation run, and the score. Unreadable files
/// and folders fall back silently. Fails with "context: resolve REQ files:
/// <cause>" when the REQ files cannot be listed and with "context: validate:
/// <cause>" when the validation run itself fails (the score would otherwise
/// claim a clean run).
Result<GovernanceContext> CollectContext(const config::ProjectConfig& cfg);

/// The context as Markdown: title, score, the ADR, REQ and roadmap lists
/// (roadmaps shown with their state folder), then violations and warnings
/// when there are any.
std::string FormatContextMarkdown(const GovernanceContext& ctx);

/// The context as JSON indented by two blanks, with <, > and & escaped,
/// empty lists as null, and a final line feed.
std::string FormatContextJSON(const GovernanceContext& ctx);

/// Loads the configuration, gathers the context and writes it to `out`: as
/// JSON when `format` is exactly "json", as Markdown for any other value.
/// Nothing is written when gathering fails.
Status GetContext(std::string_view format, std::ostream& out);

}  // namespace vorlane::generators
