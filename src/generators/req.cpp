/*
 * Creates, lists, finds and moves requirement documents (REQs). NewREQWithResult checks and
 * resolves the agent namespace, guards and creates its REQ directory, and writes REQText
 * exclusively under a dated slug name. MoveREQ finds the file and rewrites its status with the
 * roadmap rewriter. It then either updates the file in place or writes it into the new state's
 * folder, removes the old copy, logs the transition and syncs the roadmap reference. parseREQMeta
 * reads a status for ListREQs, preferring the frontmatter over the header line.
 */
#include "generators/req.h"

#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "generators/links.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "generators/roadmap_lookup.h"
#include "generators/roadmap_new.h"
#include "generators/transition_log.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/reqs.h"

namespace vorlane::generators {

namespace {

// Used only in the error text; the real check is project::isLifecycleState.
constexpr std::string_view kValidStates = "backlog, analyzing, wip, blocked, done, abandoned";

// Refusals come back unchanged, and every other write error gets the "writing REQ" prefix, so
// callers can return the result directly.
Status writeREQ(const std::string& root, const std::string& file, std::string_view text,
                pathguard::WriteMode how) {
  Status written = pathguard::WriteInPlace(root, file, text, 0644, how);
  if (written.ok()) return written;
  Error e = std::move(written).take_error();
  if (e.kind == ErrorKind::kRefused) return e;
  return Wrap("writing REQ", std::move(e));
}

}  // namespace

// Two blocking ADRs add "| Blocked by ADRs: 2" to the header and list each one as "- <name>
// (Draft)"; with none the section reads "<!-- none -->". An empty Motivation or Criteria falls
// back to a prompt comment or two empty checkboxes, and LinkedADR and LinkedRoadmap are inserted
// as given, even when empty.
std::string REQText(const REQContent& c, std::string_view date) {
  const std::string d(date);
  std::string header = "> Date: " + d + " | Status: Open";
  if (!c.DependsOnADRs.empty())
    header += " | Blocked by ADRs: " + std::to_string(c.DependsOnADRs.size());
  header += "\n| Linear Issue: \n| Jira Issue: ";
  std::string blocked = "<!-- none -->";
  if (!c.DependsOnADRs.empty()) {
    blocked = "<!-- ADRs in Draft status that must be Accepted before a roadmap can be created -->";
    for (const std::string& adr : c.DependsOnADRs) blocked += "\n- " + adr + " (Draft)";
  }
  std::string t = "---\nstatus: Open\ndate: " + d +
                  "\nauthor: \"\"\nadr: \"\"\nroadmap: \"\"\n---\n\n# REQ: " + c.Title + "\n\n" +
                  header + "\n\n## Motivation\n";
  t += c.Motivation.empty() ? "<!-- Why is this requirement needed? What problem does it solve? -->"
                            : c.Motivation;
  t += "\n\n## Acceptance Criteria\n";
  t += c.Criteria.empty() ? "- [ ]\n- [ ]" : c.Criteria;
  t += "\n\n## Linked ADR\n<!-- Reference the ADR that governs this requirement -->\nADR: " +
       c.LinkedADR + "\n\n## Blocked by ADRs\n" + blocked +
       "\n\n## Linked Roadmap\n<!-- Reference the roadmap that implements this requirement "
       "-->\nRoadmap: " +
       c.LinkedRoadmap + "\n";
  return t;
}

Result<NewREQResult> NewREQWithResult(const REQContent& content, std::ostream& out) {
  // The agent name is checked before the config is loaded, so a bad namespace fails before any
  // file is touched.
  Status agentOk = checkAgentNamespace(content.Agent);
  if (!agentOk.ok()) return std::move(agentOk).take_error();
  VORLANE_TRY(cfg, config::Load());
  Result<std::string> ns = project::ResolveWriteAgent(content.Agent, cfg);
  if (!ns.ok()) return std::move(ns).take_error();
  const std::string dir = project::REQWriteDir(*ns, cfg);
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("NewREQ", std::move(root).take_error());
  // The guard check and the directory creation use checkedPath's form, while the printed and
  // returned path keeps dir as configured.
  const std::string checkedDir = checkedPath(*root, dir);
  Status guarded = pathguard::RejectAndReport(*root, checkedDir);
  if (!guarded.ok()) return std::move(guarded).take_error();
  // An empty REQ directory is not the project root: creating it fails as
  // the system says.
  Status made = fs::MkdirAll(dir.empty() ? dir : checkedDir, 0755);
  if (!made.ok()) return std::move(made).take_error();

  const std::string date = documentDate();
  // For the title "Login SSO" on 2026-06-01 the name is "REQ-2026-06-01-login-sso.md"; unlike a
  // note name, the date comes before the slug.
  const std::string file = dir + "/REQ-" + date + "-" + toSlug(content.Title) + ".md";
  // Created exclusively: a REQ of the same name (same slug, same day) keeps
  // its text instead of being truncated.
  Status written = writeREQ(*root, checkedPath(*root, file), REQText(content, date),
                            pathguard::WriteMode::kExclusive);
  if (!written.ok()) {
    // Only a collision that is not a refusal becomes the "já existe" message; refusals are
    // returned unchanged.
    if (written.error().kind != ErrorKind::kRefused && written.error().Is(ErrorKind::kExist))
      return MakeError("REQ " + text::Quote(file) + " já existe — não sobrescrita",
                       ErrorKind::kExist);
    return std::move(written).take_error();
  }
  out << "created " << file << "\n";
  // The result carries the path as configured and the resolved namespace.
  return NewREQResult{file, *ns};
}

// Returns "unknown" when the file cannot be read or holds no status. Trailing carriage returns are
// dropped, so CRLF files parse the same way. The first "---" line opens the frontmatter and the
// second closes it; any later "---" line is ordinary text.
std::string parseREQMeta(const std::string& path) {
  Result<std::string> data = fs::ReadRegularFile(path);
  if (!data.ok()) return "unknown";
  std::string status = "unknown";
  enum { kBefore, kInside, kAfter } phase = kBefore;
  static constexpr std::string_view kMarker = "| Status: ";
  for (std::string& line : text::Split(*data, "\n")) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const bool fence = text::TrimSpace(line) == "---";
    if (phase != kAfter && fence) {
      phase = phase == kBefore ? kInside : kAfter;
      continue;
    }
    // Inside the frontmatter, a key equal to "status" in any case sets the status from its value,
    // with spaces and quotes trimmed; a later status key overrides an earlier one.
    if (phase == kInside) {
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      if (!text::EqualFold(text::TrimSpace(std::string_view(line).substr(0, colon)), "status"))
        continue;
      std::string v = text::Trim(text::TrimSpace(std::string_view(line).substr(colon + 1)), "\"'");
      if (!v.empty()) status = std::move(v);
      continue;
    }
    // The header marker is used only while no status has been found, so a frontmatter status wins;
    // lines before the frontmatter are scanned too.
    if (status != "unknown") continue;
    size_t at = line.find(kMarker);
    if (at == std::string::npos) continue;
    std::string_view value = std::string_view(line).substr(at + kMarker.size());
    // The value stops at the next " |", and trailing spaces, ">" and "|" are cut. "> Date:
    // 2026-06-01 | Status: Open | Blocked by ADRs: 2" gives "Open".
    size_t cut = value.find(" |");
    if (cut != std::string_view::npos) value = value.substr(0, cut);
    size_t end = value.find_last_not_of(" >|");
    value = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
    std::string v = text::TrimSpace(value);
    if (!v.empty()) status = std::move(v);
  }
  return status;
}

// Each file is printed as its base name padded to 60 columns plus its status; an empty result
// names the directory that was searched.
Status ListREQs(std::ostream& out) {
  VORLANE_TRY(cfg, config::Load());
  auto files = project::ResolveREQFiles(cfg);
  if (!files.ok()) return Wrap("list REQs", std::move(files).take_error());
  if (files->empty()) {
    out << "No REQs found in " << cfg.REQDir << "\n";
    return Status::Ok();
  }
  for (const std::string& f : *files)
    out << text::PadRight(path::Base(f), 60) << " " << parseREQMeta(f) << "\n";
  return Status::Ok();
}

// Builds the not-found error first and passes it, with the name and the candidate files, to
// selectArtifactByName.
Result<std::string> findREQ(std::string_view name, const config::ProjectConfig& cfg) {
  auto files = project::ResolveREQFiles(cfg);
  if (!files.ok()) return Wrap("findREQ", std::move(files).take_error());
  Error notFound =
      MakeError("REQ " + text::Quote(name) + " not found in " + cfg.REQDir, ErrorKind::kNotFound);
  return selectArtifactByName("REQ", "REQs", name, *files, notFound);
}

// Uses the roadmap rewriter as it is; changed is false when neither a frontmatter status nor a
// header Status was found.
StatusRewrite rewriteREQStatus(std::string_view text, std::string_view status) {
  return rewriteRoadmapStatus(text, status);
}

Status MoveREQ(std::string_view name, std::string_view status, std::ostream& out,
               std::ostream& err) {
  // A blank status is rejected before any file is looked up.
  if (text::TrimSpace(status).empty()) return MakeError("status is required");
  // A line break would start new frontmatter lines of its own.
  if (status.find_first_of("\r\n") != std::string_view::npos)
    return MakeError("status must be a single line: newline and carriage return are not allowed");
  VORLANE_TRY(cfg, config::Load());
  Result<std::string> found = findREQ(name, cfg);
  if (!found.ok()) return std::move(found).take_error();
  const std::string from = *found;
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("MoveREQ", std::move(root).take_error());
  // The found path is guarded before it is read, so a refused path is never opened.
  const std::string fromChecked = checkedPath(*root, from);
  Status guarded = pathguard::RejectAndReport(*root, fromChecked);
  if (!guarded.ok()) return guarded;
  Result<std::string> data = fs::ReadRegularFile(fromChecked);
  if (!data.ok()) return Wrap("reading REQ", std::move(data).take_error());
  const std::string fileName = path::Base(from);
  StatusRewrite rw = rewriteREQStatus(*data, status);
  if (!rw.changed)
    return MakeError("REQ " + text::Quote(fileName) +
                     " has no frontmatter status/header Status to update");

  // The folder layout decides the move. With req_dir R, R/wip/x.md moves to R/<status>/x.md, and
  // R/agent/wip/x.md moves to R/agent/<status>/x.md and is logged as "agent/x.md". Both
  // comparisons need from to share R's cleaned form.
  const std::string reqRoot = path::Clean(cfg.REQDir);
  const std::string parent = path::Dir(from);
  const std::string grand = path::Dir(parent);
  const std::string parentName = path::Base(parent);
  const bool inState = project::isLifecycleState(parentName);
  std::string targetDir;
  std::string item = fileName;
  if (parent != reqRoot && inState && grand == reqRoot) {
    targetDir = path::Join(cfg.REQDir, status);
  } else if (parent != reqRoot && inState && path::Dir(grand) == reqRoot) {
    const std::string agent = path::Base(grand);
    targetDir = path::Join({cfg.REQDir, agent, status});
    item = agent + "/" + fileName;
  } else {
    // Directly in req_dir, directly in an agent folder, or in a folder that
    // is no state: the status changes, the file stays.
    Status written = writeREQ(*root, fromChecked, rw.content, pathguard::WriteMode::kTruncate);
    if (!written.ok()) return written;
    out << "✓ updated " << fileName << " status → " << status << "\n";
    return Status::Ok();
  }
  // Only a move needs a lifecycle state; a file rewritten in place may take any single-line
  // status.
  if (!project::isLifecycleState(status))
    return MakeError("invalid state " + text::Quote(status) +
                     " — valid states: " + std::string(kValidStates));

  const std::string target = path::Join(targetDir, fileName);
  const std::string targetChecked = checkedPath(*root, target);
  guarded = pathguard::RejectAndReport(*root, targetChecked);
  if (!guarded.ok()) return guarded;
  Status made = fs::MkdirAll(checkedPath(*root, targetDir), 0755);
  if (!made.ok()) return Wrap("creating target dir", std::move(made).take_error());
  // Another REQ of this name in the target folder is never overwritten.
  const bool same = target == from;
  Status written =
      writeREQ(*root, targetChecked, rw.content,
               same ? pathguard::WriteMode::kTruncate : pathguard::WriteMode::kExclusive);
  if (!written.ok()) return written;
  // The old copy is removed only after the new one is written; a failed removal returns an error
  // with both copies on disk.
  if (!same) {
    Status removed = fs::Remove(fromChecked);
    if (!removed.ok()) return Wrap("removing old REQ", std::move(removed).take_error());
  }

  // The move stands whatever happens to its log line; a lost line is said.
  Status logged = appendREQTransitionLogEntry(cfg, item, parentName, status);
  // Refusals of the log write are not printed here, and no log error fails the move.
  if (!logged.ok() && logged.error().kind != ErrorKind::kRefused)
    err << "vorlane req move: transition log not written: " << logged.error().message << "\n";

  out << "✓ moved " << fileName << " → " << targetDir << "\n";
  // Gets the rewritten text and the new path with forward slashes; its status becomes MoveREQ's
  // result, even though the moved line is already printed.
  return syncRoadmapREQReference(rw.content, fileName, forwardSlashes(target), out, err);
}

}  // namespace vorlane::generators
