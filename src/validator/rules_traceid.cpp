/*
 * Collects trace-id entries from REQ documents and roadmap folders, indexes them by value and
 * checks the five traceid_* rules: duplicate values among REQs or among roadmaps, roadmaps with no
 * REQ, done REQs with no roadmap, and pairs whose state folders differ. The roadmap tables (trace
 * entries and `req` links) are built at most once per run through project::runMemo, keyed on the
 * config fields that shape them. The messages from building a table are replayed to every caller.
 * The indexes hold pointers into the entry vectors, so those vectors must outlive them.
 */
#include "validator/rules_traceid.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <string_view>

#include "base/path.h"
#include "base/text.h"
#include "project/docreaders.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "validator/checks.h"
#include "validator/inspect.h"
#include "validator/rules_files.h"

namespace vorlane::validator {

namespace {

// Rule name that prefixes the messages for unreadable roadmap or REQ files met while collecting
// trace ids.
constexpr std::string_view kReadName = "traceid_read";
// Separate prefix for unreadable roadmaps met while collecting `req` links, so the two kinds of
// failure can be told apart.
constexpr std::string_view kLinkReadName = "traceid_req_link_read";

/// The order in which the trace-id collection visits the state folders.
constexpr std::array<std::string_view, 6> kTraceStateOrder = {"wip",       "done",    "backlog",
                                                              "analyzing", "blocked", "abandoned"};

/// Calls `visit(entry)` for each "*.md" entry directly in `dir`, of any
/// kind, in name order (the files globMDFiles gives); nothing when `dir`
/// cannot be listed.
template <typename Visit>
void forEachMDEntry(const std::string& dir, Visit visit) {
  auto folder = project::readFolder(dir);
  if (!folder.ok()) return;
  for (const project::FolderEntry& entry : **folder)
    if (std::string_view(entry.info.name).ends_with(".md")) visit(entry);
}

/// Reads each "*.md" file directly in `dir` and appends an entry for those
/// carrying a trace id.
void collectFromFolder(const std::string& dir, std::string_view state, const std::string& field,
                       Findings& messages, std::vector<traceIdEntry>& out) {
  forEachMDEntry(dir, [&](const project::FolderEntry& entry) {
    // A null text means the entry could not be read, and the file is skipped. Any message about it
    // is left to entryTextForRule.
    const std::string* text = entryTextForRule(kReadName, entry, messages);
    if (!text) return;
    std::string value = project::extractFrontmatterField(*text, field);
    // An empty value counts as no trace id, so such files never reach the index.
    if (!value.empty()) out.push_back(traceIdEntry{value, std::string(state), entry.path});
  });
}

/// The folders whose roadmaps may name a REQ in their `req` field.
std::vector<std::string> roadmapFolders(const config::ProjectConfig& cfg) {
  std::vector<std::string> dirs;
  // Mirrors the trace-id collection: by_agent projects look only in <ns>/<state>, while flat
  // projects also look in the root folder, last. For example, RoadmapDir "roadmap" gives
  // roadmap/wip … roadmap/abandoned, then roadmap.
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg))
      for (std::string_view state : kTraceStateOrder)
        dirs.push_back(path::Join({cfg.RoadmapDir, ns, state}));
  } else {
    for (std::string_view state : kTraceStateOrder)
      dirs.push_back(path::Join(cfg.RoadmapDir, state));
    dirs.push_back(cfg.RoadmapDir);
  }
  return dirs;
}

/// A table built from the roadmaps, with the messages building it gave.
template <typename T>
struct RoadmapTable {
  // The built table, kept in the run memo and copied out to each caller.
  T value;
  // The messages produced while building, kept so that later callers get them too.
  Findings messages;
};

/// The memo key of a table built from the roadmap folders of `cfg`.
std::string roadmapMemoKey(std::string_view what, const config::ProjectConfig& cfg) {
  // The key holds every config field that changes which folders and field are read, so different
  // configs in one run never share a table.
  std::string key(what);
  // Newline separators keep the fields apart, so dir "ab" with namespacing "c" and dir "a" with
  // namespacing "bc" give different keys.
  key += "\n" + cfg.RoadmapDir + "\n" + cfg.RoadmapNamespacing + "\n" + cfg.TraceIdField;
  for (const std::string& agent : cfg.Agents) key += "\n" + agent;
  return key;
}

/// `build(messages)` once per run: later calls get the same value, and the
/// same messages appended to `messages` again.
template <typename T, typename Build>
T memoRoadmapTable(std::string_view what, const config::ProjectConfig& cfg, Findings& messages,
                   Build build) {
  // With no run memo, the table is built straight into the caller's messages and nothing is kept.
  std::any* memo = project::runMemo(roadmapMemoKey(what, cfg));
  if (memo == nullptr) return build(messages);
  // An empty slot means this is the first call of the run. The table is built into its own message
  // list so it can be replayed later.
  if (!memo->has_value()) {
    RoadmapTable<T> table;
    table.value = build(table.messages);
    *memo = std::move(table);
  }
  // The `what` part of the key keeps the two table types in separate slots. A type clash here
  // would throw std::bad_any_cast.
  const auto& table = std::any_cast<const RoadmapTable<T>&>(*memo);
  // Messages are appended on every call, so each caller sees the build's read failures.
  messages.insert(messages.end(), table.messages.begin(), table.messages.end());
  return table.value;
}

std::vector<traceIdEntry> roadmapEntries(Findings& messages, const config::ProjectConfig& cfg) {
  return memoRoadmapTable<std::vector<traceIdEntry>>(
      "roadmap_trace_entries", cfg, messages, [&](Findings& out) {
        if (project::isByAgent(cfg))
          return collectTraceIdEntriesByAgent(cfg.RoadmapDir, cfg.TraceIdField, out, cfg);
        return collectTraceIdEntries(cfg.RoadmapDir, cfg.TraceIdField, out);
      });
}

using TraceIndex = std::map<std::string, std::vector<const traceIdEntry*>>;

// Maps each trace-id value to pointers into `entries`, keeping collection order. `entries` must
// not be destroyed or grown while the index is used.
TraceIndex buildIndex(const std::vector<traceIdEntry>& entries) {
  TraceIndex index;
  for (const traceIdEntry& e : entries) index[e.reqID].push_back(&e);
  return index;
}

// Only base names are shown, so "a/wip/R-1.md" and "a/done/R-1.md" both appear as "R-1.md".
std::string fileNames(const std::vector<const traceIdEntry*>& entries) {
  std::vector<std::string> names;
  for (const traceIdEntry* e : entries) names.push_back(path::Base(e->path));
  return text::Join(names, ", ");
}

/// One message per value that two or more entries carry.
Findings duplicates(const TraceIndex& index, std::string_view rule, std::string_view kind) {
  // For example, value X held by a.md and b.md among REQs gives one message with X quoted, the
  // count 2 and "a.md, b.md".
  Findings out;
  for (const auto& [value, entries] : index)
    if (entries.size() > 1)
      out.push_back(fmt::format("{}: {} found in {} {}: {}", rule, text::Quote(value),
                                entries.size(), kind, fileNames(entries)));
  return out;
}

// Returns 0 when no entry carries `value`.
size_t countOf(const TraceIndex& index, const std::string& value) {
  auto it = index.find(value);
  return it == index.end() ? 0 : it->second.size();
}

}  // namespace

std::vector<traceIdEntry> collectTraceIdEntries(const std::string& roadmapDir,
                                                const std::string& field, Findings& messages) {
  std::vector<traceIdEntry> out;
  for (std::string_view state : kTraceStateOrder)
    collectFromFolder(path::Join(roadmapDir, state), state, field, messages, out);
  // Files directly in the root get state "", which later keeps them out of the state-mismatch
  // comparison.
  collectFromFolder(roadmapDir, "", field, messages, out);
  return out;
}

std::vector<traceIdEntry> collectTraceIdEntriesByAgent(const std::string& roadmapDir,
                                                       const std::string& field, Findings& messages,
                                                       const config::ProjectConfig& cfg) {
  std::vector<traceIdEntry> out;
  // by_agent projects have no root-level pass, unlike collectTraceIdEntries.
  for (const std::string& ns : project::ResolveAgentNamespaces(roadmapDir, cfg))
    for (std::string_view state : kTraceStateOrder)
      collectFromFolder(path::Join({roadmapDir, ns, state}), state, field, messages, out);
  return out;
}

std::vector<traceIdEntry> collectTraceIdEntriesFromDocs(const std::vector<project::Doc>& reqDocs,
                                                        const std::string& field,
                                                        Findings& messages) {
  std::vector<traceIdEntry> out;
  for (const project::Doc& doc : reqDocs) {
    const std::string& file = doc.path;
    const std::string* text = docTextForRule(kReadName, doc, messages);
    if (!text) continue;
    std::string value = project::extractFrontmatterField(*text, field);
    if (value.empty()) continue;
    // The state comes from the parent folder. "req/done/REQ-1.md" gives "done" when
    // isLifecycleState accepts it. Any other folder name gives "".
    std::string folder = path::Base(path::Dir(file));
    out.push_back(traceIdEntry{value, project::isLifecycleState(folder) ? folder : "", file});
  }
  return out;
}

std::set<std::string> buildRoadmapReqLinks(Findings& messages, const config::ProjectConfig& cfg) {
  return memoRoadmapTable<std::set<std::string>>(
      "roadmap_req_links", cfg, messages, [&](Findings& out) {
        std::set<std::string> links;
        for (const std::string& dir : roadmapFolders(cfg))
          forEachMDEntry(dir, [&](const project::FolderEntry& entry) {
            const std::string* text = entryTextForRule(kLinkReadName, entry, out);
            if (!text) return;
            // Backslashes become slashes before taking the base name, so "reqs\done\REQ-1.md" and
            // "reqs/REQ-1.md" both link "REQ-1.md".
            std::string req = text::ReplaceAll(project::extractFrontmatterField(*text, "req"), "\\", "/");
            // Links are kept by file name alone, so REQs with the same name in different folders
            // cannot be told apart.
            if (!req.empty()) links.insert(path::Base(req));
          });
        return links;
      });
}

std::optional<std::set<std::string>> buildRoadmapTraceIdIndex(Findings& messages,
                                                              const config::ProjectConfig& cfg) {
  // nullopt separates "trace ids switched off" from "no roadmap carries one".
  if (cfg.TraceIdField.empty()) return std::nullopt;
  std::set<std::string> values;
  // Values held by several roadmaps collapse into one set element.
  for (const traceIdEntry& e : roadmapEntries(messages, cfg)) values.insert(e.reqID);
  return values;
}

FindingLists validateTraceId(const config::ProjectConfig& cfg) {
  FindingLists out;
  const std::string& field = cfg.TraceIdField;
  // An empty trace_id_field switches off all five rules, with no warnings.
  if (field.empty()) return out;

  std::vector<traceIdEntry> reqs;
  // A failure to locate the REQs becomes a warning. The checks go on with no REQ entries, which
  // leads to the roadmap-only warning below.
  if (auto docs = project::resolveREQDocs(cfg); docs.ok())
    reqs = collectTraceIdEntriesFromDocs(**docs, field, out.warnings);
  else
    out.warnings.push_back(docs.error().message);
  std::vector<traceIdEntry> roadmaps = roadmapEntries(out.warnings, cfg);
  const TraceIndex reqIndex = buildIndex(reqs);
  const TraceIndex roadmapIndex = buildIndex(roadmaps);

  // With nothing indexed on either side, only the configuration hint is given and no rule runs.
  if (reqs.empty() && roadmaps.empty()) {
    out.warnings.push_back(
        "trace_id_field is set but no REQ/Roadmap entries were indexed — check req_dir, "
        "roadmap_dir and roadmap_namespacing");
    return out;
  }
  // Unlike the case above, the rules still run, so with no roadmaps every unique done REQ not
  // linked by `req` is reported as an orphan.
  if (roadmaps.empty())
    out.warnings.push_back(fmt::format(
        "trace_id_field is set but Roadmaps (0) were indexed while REQs ({}) were — check "
        "roadmap_dir and roadmap_namespacing",
        reqs.size()));
  if (reqs.empty())
    out.warnings.push_back(fmt::format(
        "trace_id_field is set but REQs (0) were indexed while Roadmaps ({}) were — check "
        "req_dir and roadmap_namespacing",
        roadmaps.size()));

  // applyRule uses cfg.Rules to route each rule's findings into violations or warnings.
  auto route = [&](std::string_view rule, const Findings& findings) {
    applyRule(cfg.Rules, rule, findings, out.violations, out.warnings);
  };
  route("traceid_duplicate_req", duplicates(reqIndex, "traceid_duplicate_req", "REQs"));
  route("traceid_duplicate_roadmap",
        duplicates(roadmapIndex, "traceid_duplicate_roadmap", "Roadmaps"));

  Findings orphanRoadmaps;
  // Only values unique among roadmaps are checked. Duplicated values are already reported by
  // traceid_duplicate_roadmap.
  for (const auto& [value, entries] : roadmapIndex)
    if (entries.size() == 1 && countOf(reqIndex, value) == 0)
      orphanRoadmaps.push_back(
          fmt::format("traceid_orphan_roadmap: roadmap {} has {}={} but no REQ with same id",
                      text::Quote(path::Base(entries[0]->path)), field, text::Quote(value)));
  route("traceid_orphan_roadmap", orphanRoadmaps);

  // The `req` links are read after the trace entries, and their read failures join the warnings.
  const std::set<std::string> links = buildRoadmapReqLinks(out.warnings, cfg);
  Findings orphanReqs;
  for (const auto& [value, entries] : reqIndex) {
    // Only a REQ whose value is unique among REQs and absent from every roadmap can be an orphan.
    if (entries.size() != 1 || countOf(roadmapIndex, value) != 0) continue;
    const std::string name = path::Base(entries[0]->path);
    // A roadmap naming this REQ file in its `req` field counts as delivering it, even without a
    // trace id.
    if (links.count(name) > 0) continue;
    project::SharedText text = readSharedForRule("traceid_orphan_req", entries[0]->path, out.warnings);
    // Unreadable REQs, and REQs that reqStatusIsDone does not accept, are not reported.
    if (!text || !project::reqStatusIsDone(*text)) continue;
    orphanReqs.push_back(
        fmt::format("traceid_orphan_req: req {} has {}={} but no Roadmap with same id",
                    text::Quote(name), field, text::Quote(value)));
  }
  route("traceid_orphan_req", orphanReqs);

  Findings mismatches;
  for (const auto& [value, entries] : reqIndex) {
    auto rm = roadmapIndex.find(value);
    // Only one-to-one pairs are compared. Duplicates on either side are left to the duplicate
    // rules.
    if (entries.size() != 1 || rm == roadmapIndex.end() || rm->second.size() != 1) continue;
    const traceIdEntry& req = *entries[0];
    const traceIdEntry& roadmap = *rm->second[0];
    // An empty state (a root-level or non-lifecycle folder) is not compared. A REQ in done with
    // its roadmap in wip is reported.
    if (req.state.empty() || roadmap.state.empty() || req.state == roadmap.state) continue;
    mismatches.push_back(
        fmt::format("traceid_state_mismatch: {}={} — REQ is in {} but Roadmap is in {} ({} vs {})",
                    field, text::Quote(value), text::Quote(req.state), text::Quote(roadmap.state),
                    path::Base(req.path), path::Base(roadmap.path)));
  }
  route("traceid_state_mismatch", mismatches);
  return out;
}

}  // namespace vorlane::validator
