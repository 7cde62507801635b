/*
 * Builds the JSON for the roadmap board. boardHandler walks each lifecycle-state folder, per agent
 * namespace in by_agent mode, and readStateDir turns each Markdown file into a BoardItem.
 * mlProgressOfText counts a file's MLs by splitting lines, scanning fences and then parsing waves,
 * in that order. Fences come first because their mask keeps headings inside code blocks from being
 * read as waves or MLs. Cards are grouped into one column per state and serialised by itemJSON.
 */
#include "serve/board.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"
#include "serve/log.h"

namespace vorlane::serve {

namespace {

constexpr std::string_view kInProgress = "\U0001F504";  // 🔄
constexpr std::string_view kPending = "\u2B1C";         // ⬜

// Returns the first whitespace-separated field, or an empty string when there is none, so a status
// "🔄 Em andamento" yields only the emoji.
std::string firstWord(std::string_view s) {
  std::vector<std::string_view> words = text::FieldsView(s);
  return words.empty() ? std::string() : std::string(words.front());
}

// ordered_json keeps keys in insertion order; the two diagnostic counts are written only when
// nonzero, so a card without problems carries neither key.
nlohmann::ordered_json itemJSON(const BoardItem& it) {
  nlohmann::ordered_json j;
  j["file"] = it.File;
  j["title"] = it.Title;
  j["state"] = it.State;
  j["agent"] = it.Agent;
  j["path"] = it.Path;
  j["ml_total"] = it.MLTotal;
  j["ml_done"] = it.MLDone;
  j["active_ml"] = it.ActiveML;
  j["next_ml"] = it.NextML;
  if (it.MalformedWaves != 0) j["malformed_waves"] = it.MalformedWaves;
  if (it.UnterminatedFenceLine != 0) j["unterminated_fence_line"] = it.UnterminatedFenceLine;
  return j;
}

}  // namespace

MLProgress mlProgressOfText(std::string_view text) {
  using namespace roadmapdoc;
  MLProgress p;
  const Lines lines = SplitRoadmapLines(text);
  const FenceScan fences = scanFences(lines);
  const ParsedWaves waves = ParseWaves(lines, fences.mask);
  p.malformed = static_cast<int>(waves.malformed.size());
  p.unterminated_fence_line = fences.unterminated;
  for (const WaveBlock& w : waves.waves) {
    // w.Start indexes the wave's heading line; joined with the ML heading this gives labels such
    // as "Wave 1 — W · ML-2".
    const std::string waveTitle = text::TrimPrefix(lines[static_cast<size_t>(w.Start)], "## ");
    for (const MLBlock& ml : ParseMLs(lines, fences.mask, w.Start, w.End)) {
      const std::string label =
          waveTitle + " \u00B7 " + text::TrimPrefix(lines[static_cast<size_t>(ml.Start)], "### ");
      ++p.total;
      const MLStatus status = MLStatusMarker(lines, fences.mask, ml);
      // An ML with no status line counts toward the total and may become next, but never done or
      // active.
      if (!status.found) {
        if (p.next.empty()) p.next = label;
        continue;
      }
      const MLStatusCategory cat = StatusCategory(status.text);
      if (cat == StatusCategoryComplete || cat == StatusCategoryAbandoned) {
        ++p.done;
        continue;
      }
      // Only an exact first word matches, so "🔄x" is neither active nor next; any other unfinished
      // mark counts toward the total only.
      const std::string word = firstWord(status.text);
      if (word == kInProgress && p.active.empty()) p.active = label;
      if (word == kPending && p.next.empty()) p.next = label;
    }
  }
  return p;
}

namespace {

// The progress of the roadmap at `path` whose text is `content`; an
// unterminated fence is logged.
MLProgress progressOf(const std::string& path, std::string_view content) {
  MLProgress p = mlProgressOfText(content);
  if (p.unterminated_fence_line > 0)
    Log("serve/board: " + path + ": unterminated code fence starting at line " +
        std::to_string(p.unterminated_fence_line) + " \u2014 continuing");
  return p;
}

}  // namespace

std::string extractTitleFromContent(std::string_view content, std::string_view file_name) {
  text::SplitIter lines{content, "\n"};
  std::string_view line;
  while (lines.Next(&line)) {
    const std::string_view trimmed = text::TrimSpaceView(line);
    if (trimmed.starts_with("# ")) return std::string(trimmed.substr(2));
  }
  // Without a matching line, one trailing ".md" is removed from the file name, so "notes.md.md"
  // gives "notes.md"; a matched title is not trimmed after "# ", so "#   Plan" gives "  Plan".
  return text::TrimSuffix(file_name, ".md");
}

std::vector<BoardItem> readStateDir(const std::string& folder, std::string_view state,
                                    std::string_view ns, const std::string& roadmap_dir) {
  std::vector<BoardItem> items;
  for (const std::string& file : project::ListMDFiles(folder)) {
    const std::string name = path::Base(file);
    // Read once for both the title and the progress.
    const Result<std::string> content = fs::ReadRegularFile(file);
    BoardItem it;
    it.File = name;
    // A failed read still produces a card, titled from the file name and with every progress count
    // zero.
    it.Title = content.ok() ? extractTitleFromContent(*content, name)
                            : text::TrimSuffix(name, ".md");
    it.State = std::string(state);
    it.Agent = std::string(ns);
    it.Path = path::Join({roadmap_dir, ns, state, name});
    const MLProgress p = content.ok() ? progressOf(file, *content) : MLProgress{};
    it.MLTotal = p.total;
    it.MLDone = p.done;
    it.ActiveML = p.active;
    it.NextML = p.next;
    it.MalformedWaves = p.malformed;
    it.UnterminatedFenceLine = p.unterminated_fence_line;
    items.push_back(std::move(it));
  }
  return items;
}

Response boardHandler(const Request&, const config::ProjectConfig& cfg) {
  std::map<std::string, std::vector<BoardItem>> columns;
  // Touching each state creates an empty column up front, so every state appears in the reply even
  // without cards.
  for (std::string_view s : boardStates) columns[std::string(s)];
  std::set<std::string> agents;
  const std::string& dir = cfg.RoadmapDir;
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(dir, cfg)) {
      for (std::string_view state : boardStates) {
        std::vector<BoardItem> items =
            readStateDir(path::Join({dir, ns, state}), state, ns, dir);
        // A namespace enters agents only once it has at least one card in some state.
        if (items.empty()) continue;
        agents.insert(ns);
        auto& col = columns[std::string(state)];
        col.insert(col.end(), std::make_move_iterator(items.begin()),
                   std::make_move_iterator(items.end()));
      }
    }
  } else {
    // Outside by_agent mode each column is read straight from roadmap_dir/state, and agents stays
    // empty.
    for (std::string_view state : boardStates)
      columns[std::string(state)] = readStateDir(path::Join(dir, state), state, "", dir);
  }
  nlohmann::ordered_json reply;
  nlohmann::ordered_json cols = nlohmann::ordered_json::object();
  for (const auto& [state, items] : columns) {  // std::map: keys in byte order
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BoardItem& it : items) list.push_back(itemJSON(it));
    cols[state] = std::move(list);
  }
  reply["columns"] = std::move(cols);
  reply["agents"] = nlohmann::ordered_json::array();
  for (const std::string& a : agents) reply["agents"].push_back(a);
  return JSONReply(reply);
}

}  // namespace vorlane::serve
