/*
 * Summarises the current project's governance documents and validation findings, then prints them
 * as Markdown or JSON. CollectContext fills a GovernanceContext with ADR, REQ and roadmap entries
 * and the validator's violations and warnings, and last derives a score from those; the two
 * formatters only read the result. An entry's status comes from frontmatter first. After that,
 * ADRs and REQs take the first "| Status: " line and roadmaps take their state folder.
 */
#include "generators/context.h"

#include <fmt/format.h>

#include <array>
#include <ostream>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "project/adrs.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "validator/validator.h"

namespace vorlane::generators {

namespace {

// The roadmap state folders the context reads, in the order it lists them;
// analyzing is left out on purpose.
constexpr std::array<const char*, 5> kContextStates = {"wip", "backlog", "blocked", "done",
                                                       "abandoned"};

// The text of `file`; a file that cannot be read as a regular file (a named
// pipe included, which is never waited on) counts as empty.
std::string readOrEmpty(const std::string& file) {
  // Any failure, not only a missing file, gives "", and callers then fall back to "unknown" or to
  // the state folder.
  Result<std::string> text = project::readRegularFile(file);
  return text.ok() ? std::move(text).value() : std::string();
}

// An ADR or REQ entry: the frontmatter status, else the header-line status.
ContextEntry documentEntry(const char* type, const std::string& file) {
  std::string text = readOrEmpty(file);
  std::string status = contextFrontmatterField(text, "status");
  // An unreadable file reads as "", finds neither status, and so ends as "unknown".
  if (status.empty()) status = extractInlineStatus(text);
  return ContextEntry{type, path::Base(file), std::move(status), ""};
}

// The roadmap entries of one state folder, in file-name order.
void appendRoadmaps(const std::string& dir, const std::string& state,
                    std::vector<ContextEntry>& out) {
  for (const std::string& file : project::ListMDFiles(dir)) {
    std::string status = contextFrontmatterField(readOrEmpty(file), "status");
    // A roadmap without a frontmatter status takes its folder's name, so a bare file in wip shows
    // status "wip".
    if (status.empty()) status = state;
    out.push_back(ContextEntry{"ROADMAP", path::Base(file), std::move(status), state});
  }
}

std::vector<ContextEntry> collectRoadmaps(const config::ProjectConfig& cfg) {
  std::vector<ContextEntry> out;
  // In a by_agent project the namespace is the outer loop: with namespaces a and b the order is
  // a/wip, a/backlog ... a/abandoned, then b/wip.
  if (project::isByAgent(cfg)) {
    for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg))
      for (const char* state : kContextStates)
        appendRoadmaps(cfg.RoadmapDir + "/" + ns + "/" + state, state, out);
  } else {
    for (const char* state : kContextStates)
      appendRoadmaps(cfg.RoadmapDir + "/" + state, state, out);
  }
  return out;
}

// `s` without trailing white space, ">" and "|".
std::string trimStatusEnd(std::string_view s) {
  // Works only from the end: "Done >|" loses '|', '>' and the blank and gives "Done", while a '>'
  // or '|' inside the text stays.
  size_t end = s.size();
  while (end > 0) {
    unsigned char c = static_cast<unsigned char>(s[end - 1]);
    if (c == '>' || c == '|' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
        c == '\f')
      --end;
    else
      break;
  }
  return std::string(s.substr(0, end));
}

nlohmann::ordered_json textList(const std::vector<std::string>& items) {
  // An empty list is written as null rather than [].
  if (items.empty()) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& s : items) list.push_back(s);
  return list;
}

nlohmann::ordered_json entryList(const std::vector<ContextEntry>& entries) {
  if (entries.empty()) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ContextEntry& e : entries) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["type"] = e.Type;
    o["file"] = e.File;
    o["status"] = e.Status;
    // Only roadmaps have a state folder, so ADR and REQ objects carry no "state" key at all.
    if (!e.State.empty()) o["state"] = e.State;
    list.push_back(std::move(o));
  }
  return list;
}

void appendDocuments(std::string& out, const char* title, const std::vector<ContextEntry>& docs,
                     bool showState) {
  out += fmt::format("## {} ({})\n", title, docs.size());
  if (docs.empty()) out += "- (none)\n";
  for (const ContextEntry& e : docs)
    out += fmt::format("- {} [{}]\n", e.File, showState ? e.State : e.Status);
}

void appendFindings(std::string& out, const char* title, const std::vector<std::string>& items) {
  // Unlike the document lists, which print "- (none)", an empty finding list leaves out its whole
  // section, heading included.
  if (items.empty()) return;
  out += fmt::format("\n## {} ({})\n", title, items.size());
  for (const std::string& s : items) out += "- " + s + "\n";
}

}  // namespace

std::string extractInlineStatus(std::string_view text) {
  static constexpr std::string_view kMarker = "| Status: ";
  // Splits on line feeds only; a CR LF line keeps its '\r', which trimStatusEnd then removes.
  for (const std::string& line : text::Split(text, "\n")) {
    size_t at = line.find(kMarker);
    if (at == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(at + kMarker.size());
    // Everything from the first " |" on is a further cell: "> | Status: Proposed | Date: x |"
    // leaves "Proposed".
    size_t cell = rest.find(" |");
    if (cell != std::string_view::npos) rest = rest.substr(0, cell);
    // An empty cell gives "", not "unknown", because the marker was found.
    return text::TrimSpace(trimStatusEnd(rest));
  }
  return "unknown";
}

int contextScore(bool hasADR, bool hasREQ, bool hasRoadmap, bool noViolation) {
  // For example, with ADRs and REQs present, no roadmap and no violation: 20 + 20 + 0 + 40 = 80.
  return (hasADR ? 20 : 0) + (hasREQ ? 20 : 0) + (hasRoadmap ? 20 : 0) + (noViolation ? 40 : 0);
}

Result<GovernanceContext> CollectContext(const config::ProjectConfig& cfg) {
  GovernanceContext ctx;
  for (const std::string& file : project::ResolveADRFiles(cfg))
    ctx.ADRs.push_back(documentEntry("ADR", file));
  Result<std::vector<std::string>> reqs = project::ResolveREQFiles(cfg);
  if (!reqs.ok()) return Wrap("context: resolve REQ files", std::move(reqs).take_error());
  for (const std::string& file : *reqs) ctx.REQs.push_back(documentEntry("REQ", file));
  ctx.Roadmaps = collectRoadmaps(cfg);

  // A run that could not finish has no findings to speak of; scoring it as
  // clean would hand out the largest share of the score for nothing.
  Result<validator::FindingLists> run = validator::Validate();
  if (!run.ok()) return Wrap("context: validate", std::move(run).take_error());
  ctx.Violations = std::move(run->violations);
  ctx.Warnings = std::move(run->warnings);

  // Warnings never lower the score; only the presence of a violation removes its 40.
  ctx.Score = contextScore(!ctx.ADRs.empty(), !ctx.REQs.empty(), !ctx.Roadmaps.empty(),
                           ctx.Violations.empty());
  return ctx;
}

std::string FormatContextMarkdown(const GovernanceContext& ctx) {
  std::string out = "# vorlane governance context\n\n";
  out += fmt::format("**Governance score:** {}/100\n\n", ctx.Score);
  appendDocuments(out, "ADRs", ctx.ADRs, false);
  out += "\n";
  appendDocuments(out, "REQs", ctx.REQs, false);
  out += "\n";
  appendDocuments(out, "Roadmaps", ctx.Roadmaps, true);
  // The finding sections add their own leading blank line, so none is appended after the roadmap
  // list.
  appendFindings(out, "Violations", ctx.Violations);
  appendFindings(out, "Warnings", ctx.Warnings);
  return out;
}

std::string FormatContextJSON(const GovernanceContext& ctx) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["score"] = ctx.Score;
  doc["violations"] = textList(ctx.Violations);
  doc["warnings"] = textList(ctx.Warnings);
  doc["adrs"] = entryList(ctx.ADRs);
  doc["reqs"] = entryList(ctx.REQs);
  doc["roadmaps"] = entryList(ctx.Roadmaps);
  return json::Write(doc, json::Style{true, true}) + "\n";
}

Status GetContext(std::string_view format, std::ostream& out) {
  // A configuration that fails to load returns before anything is written to `out`.
  VORLANE_TRY(cfg, config::Load());
  Result<GovernanceContext> ctx = CollectContext(cfg);
  if (!ctx.ok()) return std::move(ctx).take_error();
  // Only the Markdown passes through text::EscapeControls; the JSON is written as json::Write
  // returns it.
  if (format == "json")
    out << FormatContextJSON(*ctx);
  else
    out << text::EscapeControls(FormatContextMarkdown(*ctx));
  return Status::Ok();
}

}  // namespace vorlane::generators
