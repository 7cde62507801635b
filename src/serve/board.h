#pragma once
// The roadmap board: every roadmap file of the lifecycle-state folders as a
// card, with the progress of its MLs.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// The board's columns, in their order.
inline constexpr std::array<std::string_view, 6> boardStates = {
    "backlog", "analyzing", "wip", "blocked", "done", "abandoned"};

/// One card.
struct BoardItem {
  std::string File;
  std::string Title;
  std::string State;
  std::string Agent;  ///< the namespace in by_agent mode, else ""
  std::string Path;   ///< roadmap_dir/[namespace/]state/file, cleaned
  int MLTotal = 0;
  int MLDone = 0;
  std::string ActiveML;
  std::string NextML;
  int MalformedWaves = 0;
  int UnterminatedFenceLine = 0;
  bool operator==(const BoardItem&) const = default;
};

/// The progress of one roadmap's MLs.
struct MLProgress {
  int total = 0;      ///< MLs inside well-formed waves
  int done = 0;       ///< those whose status is complete or abandoned
  int malformed = 0;  ///< wave headings with an invalid label
  int unterminated_fence_line = 0;  ///< 1-based opener of a fence never closed, or 0
  std::string active;  ///< label of the first ML marked 🔄
  std::string next;    ///< label of the first ML marked ⬜ or without a status line
  bool operator==(const MLProgress&) const = default;
};

/// The progress of a roadmap text. An ML's label is its wave heading
/// without "## ", " · " and its own heading without "### ".
MLProgress mlProgressOfText(std::string_view text);

/// The title of a text: the first line that, trimmed, begins with "# ",
/// without those two characters; else `file_name` without a final ".md".
std::string extractTitleFromContent(std::string_view content, std::string_view file_name);

/// The cards of one state folder: its entries that are not folders and are
/// named *.md, in name order; none when the folder cannot be listed.
std::vector<BoardItem> readStateDir(const std::string& folder, std::string_view state,
                                    std::string_view ns, const std::string& roadmap_dir);

/// `/api/board`: the columns of every state (by namespace in by_agent
/// mode) and the namespaces that hold a card.
Response boardHandler(const Request& req, const config::ProjectConfig& cfg);

}  // namespace vorlane::serve
