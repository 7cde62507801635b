/*
 * Builds the /api/chain graph. scanChainDir reads each document under one configured directory
 * into a node with a title and a state, plus one edge per req, adr or roadmap link it holds.
 * chainHandler concatenates the parts of the ADR directories, req_dir and roadmap_dir in that
 * order and serialises nodes, then edges, as JSON.
 */
#include "serve/chain.h"

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "project/adrs.h"
#include "project/refs.h"
#include "serve/board.h"

namespace vorlane::serve {

namespace {

// Makes IDs and link targets use "/", which inferStateFromPath relies on when it splits a path.
std::string forwardSlashes(std::string_view p) { return text::ReplaceAll(p, "\\", "/"); }

// The link fields a document may hold, in the order their edges are made.
constexpr std::array<std::string_view, 3> kLinkFields = {"req", "adr", "roadmap"};

}  // namespace

std::map<std::string, std::string> parseFrontmatter(std::string_view content) {
  std::map<std::string, std::string> fm;
  bool inside = false;
  text::SplitIter lines{content, "\n"};
  std::string_view raw;
  while (lines.Next(&raw)) {
    const std::string_view line = text::TrimSpaceView(raw);
    if (line == "---") {
      // The second "---" ends the block; later "key: value" lines are ignored.
      if (inside) break;
      inside = true;
      continue;
    }
    if (!inside) continue;
    // Splitting at the first colon keeps later colons in the value, so "Title : 'a: b'" gives "a:
    // b".
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string key = text::ToLower(text::TrimSpaceView(line.substr(0, colon)));
    if (key.empty()) continue;
    // Quote characters are stripped from both ends after trimming, so "\"'v'\"" becomes v; a
    // repeated key overwrites the earlier one.
    fm[std::move(key)] = text::Trim(text::TrimSpaceView(line.substr(colon + 1)), "'\"");
  }
  return fm;
}

std::string inferStateFromPath(std::string_view p) {
  const std::vector<std::string> parts = text::Split(p, "/");
  // Starting at size()-2 skips the file name; "done/x/analyzing/R.md" checks analyzing, x, then
  // done and returns "done".
  for (size_t i = parts.size() - 1; i-- > 0;) {
    for (std::string_view s : dashboardFolderStates)
      if (parts[i] == s) return parts[i];
  }
  return "unknown";
}

ChainPart scanChainDir(const std::string& dir, std::string_view type,
                       const config::ProjectConfig& cfg) {
  ChainPart part;
  const std::vector<std::string> files =
      type == "adr" ? project::WalkADRFilePaths(dir) : project::WalkMarkdownFiles(dir);
  for (const std::string& file : files) {
    Result<std::string> content = fs::ReadRegularFile(file);
    if (!content.ok()) continue;
    ChainNode node;
    node.ID = forwardSlashes(file);
    node.Type = std::string(type);
    node.Title = extractTitleFromContent(*content, path::Base(file));
    const std::map<std::string, std::string> fm = parseFrontmatter(*content);
    auto status = fm.find("status");
    // An empty status value falls back to the path, as a missing one does.
    node.State = status != fm.end() && !status->second.empty() ? status->second
                                                                : inferStateFromPath(node.ID);
    for (std::string_view field : kLinkFields) {
      const std::string link = project::ExtractRefPath(*content, field);
      if (link.empty()) continue;
      std::string to = forwardSlashes(link);
      if (field == "roadmap") {
        const project::RefMatch match = project::ResolveRoadmapRef(to, cfg);
        // A roadmap link becomes its resolved path only when exactly one file matches; otherwise
        // it is kept as written.
        if (match.paths.size() == 1) to = forwardSlashes(match.paths.front());
      }
      // node.ID is read here before node is moved into part.nodes below, so the edges must be
      // built first.
      part.edges.push_back({node.ID, std::move(to)});
    }
    part.nodes.push_back(std::move(node));
  }
  return part;
}

Response chainHandler(const Request&, const config::ProjectConfig& cfg) {
  ChainPart all;
  auto add = [&](ChainPart p) {
    all.nodes.insert(all.nodes.end(), std::make_move_iterator(p.nodes.begin()),
                     std::make_move_iterator(p.nodes.end()));
    all.edges.insert(all.edges.end(), std::make_move_iterator(p.edges.begin()),
                     std::make_move_iterator(p.edges.end()));
  };
  for (const std::string& dir : cfg.ADRDirs) add(scanChainDir(dir, "adr", cfg));
  add(scanChainDir(cfg.REQDir, "req", cfg));
  add(scanChainDir(cfg.RoadmapDir, "roadmap", cfg));

  nlohmann::ordered_json reply;
  reply["nodes"] = nlohmann::ordered_json::array();
  for (const ChainNode& n : all.nodes)
    reply["nodes"].push_back(
        {{"id", n.ID}, {"type", n.Type}, {"title", n.Title}, {"state", n.State}});
  reply["edges"] = nlohmann::ordered_json::array();
  for (const ChainEdge& e : all.edges) reply["edges"].push_back({{"from", e.From}, {"to", e.To}});
  return JSONReply(reply);
}

}  // namespace vorlane::serve
