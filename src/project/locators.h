#pragma once
// Document locators: the lifecycle-state folders of the roadmaps, Markdown
// listings, and the namespace and folder where a new document goes. They
// only read the file system; configured paths are taken relative to the
// current working directory.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::project {

/// True when `roadmap_namespacing` is exactly "by_agent"; every other
/// value, the empty one included, is the flat layout.
bool isByAgent(const config::ProjectConfig& cfg);

/// The non-empty `agents` entries in configured order, duplicates kept.
std::vector<std::string> declaredAgents(const config::ProjectConfig& cfg);

/// The folders of lifecycle state `state`: flat, `roadmap_dir`/state;
/// by_agent, `roadmap_dir`/namespace/state for each namespace of
/// roadmap_dir (ResolveAgentNamespaces), none when there is no namespace.
/// Joined as plain text: not cleaned, not expanded.
std::vector<std::string> resolveStateDirs(std::string_view state,
                                          const config::ProjectConfig& cfg);

/// resolveStateDirs("wip").
std::vector<std::string> ResolveWIPDirs(const config::ProjectConfig& cfg);
/// resolveStateDirs("blocked").
std::vector<std::string> ResolveBlockedDirs(const config::ProjectConfig& cfg);
/// resolveStateDirs("done").
std::vector<std::string> ResolveDoneDirs(const config::ProjectConfig& cfg);

/// True when the entry name has the extension ".md" exactly.
bool isMarkdownName(std::string_view name);

/// The cleaned paths dir/name of the Markdown files of `dir` (entries that
/// are not folders, as lstat sees them, named *.md), sorted; empty when
/// `dir` cannot be read.
std::vector<std::string> ListMDFiles(const std::string& dir);

/// True when the project is by_agent and more than one agent is declared
/// (a name listed twice counts twice).
bool IsMultiAgentByAgent(const config::ProjectConfig& cfg);

/// The namespace a new document goes to. Flat: "". By_agent: `agent` when
/// given (not checked against the declared list), else the only declared
/// agent, else "default"; with several declared agents and no `agent`, the
/// error "by_agent project has multiple agent namespaces (<agents>): use
/// --agent to specify one".
Result<std::string> ResolveWriteAgent(std::string_view agent, const config::ProjectConfig& cfg);

/// The folder a new REQ goes to: "" when `req_dir` is empty; flat: req_dir
/// as written; by_agent: req_dir joined with `agent`, an empty agent
/// replaced by the first declared agent or "default".
std::string REQWriteDir(std::string_view agent, const config::ProjectConfig& cfg);

/// The command line that tells a user how to create a REQ.
std::string ReqNewLine(const config::ProjectConfig& cfg);

/// The command line that tells a user how to create a roadmap.
std::string RoadmapNewLine(const config::ProjectConfig& cfg);

}  // namespace vorlane::project
