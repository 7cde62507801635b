#pragma once
// The ADR → REQ → roadmap chain: every document as a node, every link a
// document holds as an edge.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// The folder names that name a state in a document's path (analyzing is
/// not among them).
inline constexpr std::array<std::string_view, 5> dashboardFolderStates = {
    "wip", "backlog", "blocked", "done", "abandoned"};

/// One document.
struct ChainNode {
  std::string ID;     ///< its path as the walk found it, "/" separators
  std::string Type;   ///< "adr", "req" or "roadmap": the directory it was found through
  std::string Title;
  std::string State;  ///< front matter `status`, else the path's state, else "unknown"
  bool operator==(const ChainNode&) const = default;
};

/// One link: `To` need not be the ID of any node.
struct ChainEdge {
  std::string From;
  std::string To;
  bool operator==(const ChainEdge&) const = default;
};

/// The nodes and edges of one configured directory.
struct ChainPart {
  std::vector<ChainNode> nodes;
  std::vector<ChainEdge> edges;
};

/// The front matter of a text as lower-cased keys and unquoted values: the
/// lines (trimmed) between the first line "---" and the next one, or the
/// end of the text when that one never comes. A later key wins.
std::map<std::string, std::string> parseFrontmatter(std::string_view content);

/// The first of the path's folders, from the innermost outwards, named like
/// one of dashboardFolderStates; "unknown" when none is.
std::string inferStateFromPath(std::string_view path);

/// The documents of `dir` with their links ("req", "adr", "roadmap"): for
/// type "adr" the ADR files of the walk, otherwise every *.md file below
/// `dir`. Unreadable files and folders are left out.
ChainPart scanChainDir(const std::string& dir, std::string_view type,
                       const config::ProjectConfig& cfg);

/// `/api/chain`: the ADR directories in order, then req_dir, then roadmap_dir.
Response chainHandler(const Request& req, const config::ProjectConfig& cfg);

}  // namespace vorlane::serve
