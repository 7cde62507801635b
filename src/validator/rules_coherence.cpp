/*
 * Checks that roadmap folders, REQs, ADRs and notes agree. stateFolders expands the roadmap
 * directory into one folder per state in a fixed order, per agent namespace when the layout is by
 * agent. readStateFolder lists each folder, treating a missing one as empty and other failures as
 * findings. On those listings the folder-status check compares each roadmap's frontmatter status
 * with the words its folder accepts, and the uniqueness check groups entry names across states.
 * The frontmatter and note-orphan checks read their files directly.
 */
#include "validator/rules_coherence.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "project/adrs.h"
#include "project/docreaders.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "validator/checks.h"
#include "validator/inspect.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

/// The order in which the coherence checks visit the state folders.
constexpr std::array<std::string_view, 6> kCoherenceStateOrder = {
    "wip", "backlog", "analyzing", "blocked", "done", "abandoned"};

// The status words each folder accepts; wip alone also accepts a phrase that is not its own name,
// "In Progress".
constexpr std::array<std::string_view, 3> kWipWords = {"WIP", "wip", "In Progress"};
constexpr std::array<std::string_view, 2> kBacklogWords = {"Backlog", "backlog"};
constexpr std::array<std::string_view, 2> kAnalyzingWords = {"Analyzing", "analyzing"};
constexpr std::array<std::string_view, 2> kBlockedWords = {"Blocked", "blocked"};
constexpr std::array<std::string_view, 2> kDoneWords = {"Done", "done"};
constexpr std::array<std::string_view, 2> kAbandonedWords = {"Abandoned", "abandoned"};

/// One state folder of the roadmaps, with its namespace ("" when flat).
struct StateFolder {
  // The state is a view into the literals of kCoherenceStateOrder, and ns is empty in a flat
  // layout.
  std::string dir;
  std::string_view state;
  std::string ns;
};

/// Every state folder, namespace by namespace, states in the checks' order.
std::vector<StateFolder> stateFolders(const config::ProjectConfig& cfg) {
  std::vector<StateFolder> folders;
  // In the by-agent layout, two namespaces give 12 folders, namespace-major: a/wip through
  // a/abandoned, then b/wip onward.
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg))
      for (std::string_view state : kCoherenceStateOrder)
        folders.push_back({cfg.RoadmapDir + "/" + ns + "/" + std::string(state), state, ns});
  } else {
    for (std::string_view state : kCoherenceStateOrder)
      folders.push_back({cfg.RoadmapDir + "/" + std::string(state), state, ""});
  }
  return folders;
}

/// readFolder(dir); a missing folder gives no entries, another failure
/// gives no entries and "<rule>: could not read directory …".
project::FolderEntries readStateFolder(std::string_view rule, const std::string& dir,
                              Findings& findings) {
  auto folder = project::readFolder(dir);
  // nullptr means there is nothing to check, both for a missing folder and for a failure already
  // recorded in findings.
  if (folder.ok()) return *folder;
  if (!folder.error().Is(ErrorKind::kNotExist))
    findings.push_back(fmt::format("{}: could not read directory {}: {}", rule, text::Quote(dir),
                                   folder.error().message));
  return nullptr;
}

// Only the first three bytes are tested. Shorter text never matches, and a leading blank line or
// any byte before --- counts as no frontmatter.
bool startsWithFrontmatter(std::string_view text) { return text.substr(0, 3) == "---"; }

}  // namespace

// An unknown state gets an empty span, so statusFitsFolder rejects every status for it.
std::span<const std::string_view> folderStatusWords(std::string_view state) {
  if (state == "wip") return kWipWords;
  if (state == "backlog") return kBacklogWords;
  if (state == "analyzing") return kAnalyzingWords;
  if (state == "blocked") return kBlockedWords;
  if (state == "done") return kDoneWords;
  if (state == "abandoned") return kAbandonedWords;
  return {};
}

bool statusFitsFolder(std::string_view state, std::string_view status) {
  for (std::string_view word : folderStatusWords(state))
    if (text::EqualFold(word, status)) return true;
  return false;
}

// ADRs come first, then REQs. If the REQ list cannot be resolved, the check ends with the ADR
// findings plus that error's message.
Findings validateFrontmatterPresence(const config::ProjectConfig& cfg) {
  constexpr std::string_view kRead = "frontmatter_presence";
  Findings findings;
  for (const std::string& adr : project::ResolveADRFiles(cfg)) {
    project::SharedText text = readSharedForRule(kRead, adr, findings);
    // A null text is skipped without a message of its own here.
    if (text && !startsWithFrontmatter(*text))
      findings.push_back(
          fmt::format("adr {} has no frontmatter block", text::Quote(path::Base(adr))));
  }
  auto reqs = project::resolveREQDocs(cfg);
  if (!reqs.ok()) {
    findings.push_back(reqs.error().message);
    return findings;
  }
  for (const project::Doc& req : **reqs) {
    const std::string* text = docTextForRule(kRead, req, findings);
    if (text && !startsWithFrontmatter(*text))
      findings.push_back(
          fmt::format("req {} has no frontmatter block", text::Quote(path::Base(req.path))));
  }
  return findings;
}

// Read errors become findings, not a failed Result; every path shown returns findings.
Result<Findings> validateFolderStatusCoherence(const config::ProjectConfig& cfg) {
  constexpr std::string_view kRule = "folder_status";
  Findings findings;
  for (const StateFolder& folder : stateFolders(cfg)) {
    project::FolderEntries entries = readStateFolder(kRule, folder.dir, findings);
    if (!entries) continue;
    for (const project::FolderEntry& entry : *entries) {
      const std::string& name = entry.info.name;
      // Directories are skipped before any read, and only .md names are checked.
      if (entry.info.is_dir() || !std::string_view(name).ends_with(".md")) continue;
      const std::string* text = entryTextForRule(kRule, entry, findings);
      if (!text) continue;
      std::string status = project::extractFrontmatterField(*text, "status");
      // A missing or empty status is no mismatch. Example: status "Done" in wip is reported, while
      // "In Progress" in wip passes.
      if (status.empty() || statusFitsFolder(folder.state, status)) continue;
      findings.push_back(fmt::format("roadmap {}: folder is {} but status declares {}",
                                     text::Quote(name), text::Quote(folder.state),
                                     text::Quote(status)));
    }
  }
  return findings;
}

Result<Findings> validateFilenameUniqueness(const config::ProjectConfig& cfg) {
  Findings findings;
  std::map<std::string, std::vector<std::string>> seen;  // key → states, keys in byte order
  for (const StateFolder& folder : stateFolders(cfg)) {
    project::FolderEntries entries = readStateFolder("filename_uniqueness", folder.dir, findings);
    if (!entries) continue;
    for (const project::FolderEntry& entry : *entries) {
      // Every non-directory entry counts, not only .md files.
      if (entry.info.is_dir()) continue;
      const std::string& name = entry.info.name;
      // The key keeps the namespace, so the same name under two agents is no duplicate; only the
      // same key in two states is.
      std::string key = folder.ns.empty() ? name : folder.ns + "/" + name;
      seen[key].emplace_back(folder.state);
    }
  }
  for (auto& [key, states] : seen) {
    if (states.size() < 2) continue;
    // States are sorted for the message, so a key seen in wip and done lists done before wip.
    std::sort(states.begin(), states.end());
    findings.push_back(fmt::format("roadmap {} appears in multiple states: {}", text::Quote(key),
                                   text::FormatList(states)));
  }
  return findings;
}

Result<Findings> validateNoteOrphan() {
  constexpr std::string_view kDir = project::kNotesDir;
  constexpr std::string_view kIndex = project::kNotesIndex;
  Findings findings;
  auto dir = fs::Stat(std::string(kDir));
  // A missing notes directory means nothing to check; any other stat failure goes on to the glob.
  if (!dir.ok() && dir.error().Is(ErrorKind::kNotExist)) return findings;
  auto notes = path::Glob("vault/notes/*.md");
  // A glob failure fails the whole check, unlike an index read failure, which becomes a finding.
  if (!notes.ok())
    return WrapError("listando vault/notes: " + notes.error().message, notes.error());
  std::string index;
  auto content = project::readRegularFile(std::string(kIndex));
  // A missing index leaves index empty, so every note is then reported.
  if (content.ok()) {
    index = std::move(*content);
  } else if (!content.error().Is(ErrorKind::kNotExist)) {
    // Any other read failure stops the check before notes are compared, with a single
    // could-not-inspect finding.
    findings.push_back(couldNotInspect("note_orphan", kIndex, content.error()));
    return findings;
  }
  for (const std::string& note : *notes) {
    const std::string name = path::Base(note);
    // The index itself is never reported.
    if (name == "index.md") continue;
    // The glob only yields names ending in .md, so dropping three bytes gives the stem: "a.md"
    // becomes "a".
    const std::string stem = name.substr(0, name.size() - 3);
    // Any of three forms counts as referenced; for "a.md" these are "(a.md)", "[[a]]" or
    // "[[a.md]]". Each is found by plain substring search over the whole index, with no link
    // parsing.
    if (text::Contains(index, "(" + name + ")") || text::Contains(index, "[[" + stem + "]]") ||
        text::Contains(index, "[[" + name + "]]"))
      continue;
    findings.push_back(
        fmt::format("note {} is not referenced in vault/notes/index.md", text::Quote(name)));
  }
  return findings;
}

}  // namespace vorlane::validator
