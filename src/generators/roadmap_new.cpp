/*
 * Builds new roadmap documents and writes them into a backlog folder. Both templates start from
 * templateHead and the fixed Wave 0 threat-model block. The derived template is filled from
 * parseREQForRoadmap, which pulls a REQ's title, ADR and checkbox criteria, with one ML stub per
 * criterion named by mlStubID. NewRoadmapFromREQ parses the REQ, resolves the namespace and passes
 * the derived text to NewRoadmapFromContent. That function checks the namespace and title,
 * prepares the backlog folder, and looks for a roadmap of the same file name, first in this
 * namespace's state folders and then in the others. Only after that does it write the file,
 * exclusively unless forced, and link the REQ to it.
 */
#include "generators/roadmap_new.h"

#include <algorithm>
#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "generators/links.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "config/yaml_scalar.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/namespaces.h"

namespace vorlane::generators {

namespace {

// This bounds a single REQ line. parseREQForRoadmap stops reading entirely at the first line of
// this length or longer, so every criterion after it is lost.
constexpr size_t kMaxLine = 64 * 1024;

// Both templates include this block verbatim, and threatModelBlock returns it. Its gate ends in
// exit 1, so the Wave 0 gate fails until its command is replaced.
constexpr std::string_view kThreatModel =
    "## Status Legend\n"
    "⬜ Pendente · 🔄 Em andamento · ✅ Concluído · ❌ Bloqueado\n"
    "\n"
    "## Wave 0 — Threat Model\n"
    "> Dependencies: none. Blocks all implementation.\n"
    "\n"
    "### ML-0A — Threat model for this roadmap\n"
    "**Status:** ⬜ Pendente\n"
    "**Files affected:**\n"
    "**Actions:**\n"
    "1. Enumeration completeness — is the list of surfaces in this roadmap complete? Name what "
    "is missing, or show the list is closed. Do not limit the search to the files already named "
    "by the REQ — before declaring the list closed, search the repository for other places that "
    "emit the same artifact or the same pattern (for example, grep for the literal the final "
    "artifact contains).\n"
    "2. Threat model — who empties this Wave 0 without breaking any written rule, and how?\n"
    "3. Falsification targets in both directions — for each surface, what breaks when the "
    "behavior regresses, and what breaks when it regresses the opposite way?\n"
    "4. Declared residual — what this design accepts not covering.\n"
    "**Acceptance criteria:**\n"
    "- [ ] The four sections above answered with evidence, not a one-line assertion\n"
    "- [ ] No implementation line written for this ML\n"
    "\n"
    "**Gates da wave:**\n"
    "```bash\n"
    "# Wave 0 gate — replace this placeholder with a project-specific check before\n"
    "# marking ML-0A done. Do not remove the gate; replace its command (AC13).\n"
    "# each line runs as a separate sh -c — see docs/cli-parity.md rule 5\n"
    "exit 1  # placeholder gate fails closed until ML-0A replaces it — see docs/cli-parity.md\n"
    "```\n"
    "\n";

// Placed directly under the Acceptance Criteria heading in both templates.
constexpr std::string_view kConsolidatedComment =
    "<!-- Consolidated criteria for this roadmap. Detail per ML in the waves below. -->\n";

// The field lines of every ML stub. Callers append checkbox items after the final Acceptance
// criteria label, which is left empty here.
constexpr std::string_view kStubStatus =
    "**Status:** ⬜ Pendente\n**Files affected:**\n**Actions:**\n**Acceptance criteria:**\n";

/// The frontmatter, title and header lines that both templates open with,
/// through the blank line after the header.
std::string templateHead(std::string_view title, std::string_view date, std::string_view reqRef,
                         std::string_view agent) {
  // The frontmatter status and the Created header cell both start at backlog, matching the folder
  // NewRoadmapFromContent writes into. The date itself is written unquoted.
  std::string t = "---\nstatus: backlog\ndate: ";
  t += date;
  // Quoted and escaped, so a path or namespace with YAML syntax in it is
  // read back as the text it is.
  t += "\nreq: " + config::QuotedScalar(reqRef);
  t += "\nsquad: " + config::QuotedScalar(agent);
  t += "\n---\n\n# Roadmap: ";
  t += title;
  t += "\n\n> Created: ";
  t += date;
  t += " | Status: backlog\n\n";
  return t;
}

// Applied to the title before anything is touched. The title goes into the Roadmap heading and the
// ML-1A heading, where a CR or LF would split the line.
bool singleLine(std::string_view title) {
  return title.find_first_of("\r\n") == std::string_view::npos;
}

Error multiLineTitle() {
  return MakeError(
      "roadmap title must be a single line: newline and carriage return are not allowed");
}

// The label for an agent in notices; the empty agent of a flat state folder reads as (flat).
std::string agentOrFlat(const std::string& agent) { return agent.empty() ? "(flat)" : agent; }

/// The agent namespace that the folder of `reqPath` names inside the REQ
/// root, or empty.
std::string agentOfREQFolder(const config::ProjectConfig& cfg, const std::string& reqPath) {
  // agentFromPath returns the file's own name when the REQ sits directly in the REQ root, so the
  // segment is kept only when it names an existing directory under that root.
  std::string seg = agentFromPath(cfg.REQDir, reqPath);
  if (seg.empty()) return "";
  Result<std::string> root = path::Abs(cfg.REQDir);
  // When the root cannot be made absolute, the cleaned configured path is checked instead.
  std::string absRoot = root.ok() ? *root : path::Clean(cfg.REQDir);
  Result<fs::FileInfo> info = fs::Stat(path::Join(absRoot, seg));
  return info.ok() && info->is_dir() ? seg : "";
}

}  // namespace

REQForRoadmap parseREQForRoadmap(std::string_view reqText) {
  REQForRoadmap r;
  bool inCriteria = false;
  std::string_view rest = reqText;
  while (!rest.empty()) {
    // rest moves past each newline. A last line without a newline empties rest and ends the loop.
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // An overlong line ends the whole parse, not just that line, so later criteria and titles are
    // never seen.
    if (line.size() >= kMaxLine) break;
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // A CR before the LF is dropped so that prefixes and headings compare the same for CR LF
    // files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    bool titled = false;
    // A title line wins over every other rule. A later title line overwrites an earlier one, and
    // the title keeps its trailing spaces, since it is not trimmed.
    for (std::string_view prefix : {"# REQ: ", "# REQ — ", "# REQ - "}) {
      if (line.starts_with(prefix)) {
        r.title = std::string(line.substr(prefix.size()));
        titled = true;
        break;
      }
    }
    if (titled) continue;
    // "**ADR:**" is eight bytes. The rest of the line is trimmed, and a later ADR line overwrites
    // an earlier one.
    if (line.starts_with("**ADR:**")) {
      r.adr = text::TrimSpace(line.substr(8));
      continue;
    }
    // Headings are compared trimmed and lower-cased, so "  ## ACCEPTANCE CRITERIA  " opens the
    // section. A second criteria heading reopens it.
    const std::string heading = text::ToLower(text::TrimSpace(line));
    if (heading == "## acceptance criteria" || heading == "## critérios de aceite") {
      inCriteria = true;
      continue;
    }
    if (!inCriteria) continue;
    // The section closes only on a raw "## " line, so an indented "   ## b" stays inside it.
    if (line.starts_with("## ")) {
      inCriteria = false;
      continue;
    }
    std::string item = text::TrimSpace(line);
    // Only checkbox items count, checked or not. Plain bullets and any other lines in the section
    // are skipped.
    if (!item.starts_with("- [ ]") && !item.starts_with("- [x]") && !item.starts_with("- [X]"))
      continue;
    // Each box pattern is stripped at most once, in this order, so "- [ ]- [x] doubled box" loses
    // both boxes and yields "doubled box".
    for (std::string_view box : {"- [ ]", "- [x]", "- [X]"}) item = text::TrimPrefix(item, box);
    // Backquotes are removed anywhere in the item. An item left empty, such as a bare "- [ ]", is
    // dropped.
    item = text::ReplaceAll(text::TrimSpace(item), "`", "");
    if (!item.empty()) r.criteria.push_back(std::move(item));
  }
  return r;
}

// Each affix is removed once and the prefix match is case-sensitive: "REQ-login.md" gives "login",
// and "req-x.md.md" gives "req-x.md".
std::string titleFromREQName(std::string_view fileName) {
  return text::TrimPrefix(text::TrimSuffix(fileName, ".md"), "REQ-");
}

std::string mlStubID(size_t index) {
  // Bijective base 26: A … Z, AA … AZ, BA …, so ids never leave the letters.
  std::string letters;
  // Each step prepends the letter for (n-1)%26 and continues with (n-1)/26. For index 26, n=27
  // gives A, then n=1 gives A, so the id is "AA". For index 701, n=702 gives Z, then n=26 gives Z,
  // so the id is "ZZ".
  for (size_t n = index + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return "ML-1" + letters;
}

std::string_view threatModelBlock() { return kThreatModel; }

std::string BlankRoadmapText(std::string_view title, std::string_view date,
                             std::string_view reqPath, std::string_view agent) {
  // The REQ path is stored with forward slashes in both the frontmatter and the Context line. An
  // empty path still writes "REQ: " with nothing after it.
  const std::string ref = forwardSlashes(reqPath);
  std::string t = templateHead(title, date, ref, agent);
  t += "## Context\n<!-- What problem does this roadmap solve? Link the REQ. -->\nREQ: " + ref +
       "\n\n## Acceptance Criteria\n";
  t += kConsolidatedComment;
  // Two empty checkboxes stand in for the criteria still to be written.
  t += "- [ ]\n- [ ]\n\n";
  t += kThreatModel;
  // The single ML stub of the blank template is named after the roadmap's title.
  t += "## Wave 1 — <name> (parallel MLs)\n> Dependencies: none\n\n### ML-1A — ";
  t += title;
  t += "\n";
  t += kStubStatus;
  t += "- [ ] build passes\n- [ ] tests green\n- [ ] validate passes\n";
  return t;
}

std::string DerivedRoadmapText(std::string_view title, std::string_view date,
                               std::string_view reqPath, std::string_view agent,
                               const REQForRoadmap& req) {
  const std::string ref = forwardSlashes(reqPath);
  std::string t = templateHead(title, date, ref, agent);
  // refBase supplies the file-name part shown in the comment; for "docs/req/REQ-1.md" it gives
  // "REQ-1.md".
  t += "## Context\n<!-- Derived from REQ: " + refBase(ref) + " -->\nREQ: " + ref;
  // The ADR line appears only when the REQ had a non-empty ADR line.
  if (!req.adr.empty()) t += "\nADR: " + req.adr;
  t += "\n\n## Acceptance Criteria\n";
  t += kConsolidatedComment;
  if (req.criteria.empty()) {
    // Without criteria, the blank template's two empty boxes stand in, and the Wave 1 loop below
    // adds no ML at all.
    t += "- [ ]\n- [ ]";
  } else {
    for (size_t i = 0; i < req.criteria.size(); ++i) {
      // Items are joined here without a trailing newline, so the "\n\n" below leaves exactly one
      // blank line in both branches.
      if (i > 0) t += "\n";
      t += "- [ ] " + req.criteria[i];
    }
  }
  t += "\n\n";
  t += kThreatModel;
  t += "## Wave 1 — Implementation (derived from REQ criteria)\n> Dependencies: none\n";
  for (size_t i = 0; i < req.criteria.size(); ++i) {
    const std::string& c = req.criteria[i];
    // Each stub is headed by its criterion, and that criterion is also the stub's first acceptance
    // checkbox.
    t += "\n### " + mlStubID(i) + " — " + c + "\n";
    t += kStubStatus;
    t += "- [ ] " + c + "\n- [ ] build passes\n- [ ] tests green\n";
  }
  return t;
}

Status checkAgentNamespace(std::string_view agent) {
  // "." would name the roadmap folder itself, and a control character makes
  // a folder no one can type or see: both are refused with the separators.
  const bool control = std::any_of(agent.begin(), agent.end(), [](char c) {
    // Bytes below 0x20 and DEL count as control characters. UTF-8 bytes of letters are 0x80 and
    // above, so a name like "ünï" passes.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  // ".." is refused anywhere in the name, so "x..y" fails while "a.b" passes. The empty namespace
  // passes this check.
  if (agent.find('/') == std::string_view::npos && agent.find('\\') == std::string_view::npos &&
      agent.find("..") == std::string_view::npos && agent != "." && !control)
    return Status::Ok();
  return MakeError("invalid agent namespace " + text::Quote(agent) +
                       ": it names one folder and may not hold \"/\", \"\\\" or \"..\"",
                   ErrorKind::kUsage);
}

bool agentStateDir(std::string_view agent, std::string_view state, const config::ProjectConfig& cfg,
                   std::string* folder) {
  if (!project::isLifecycleState(state)) return false;
  std::string a(agent);
  if (a.empty()) {
    std::vector<std::string> declared = project::declaredAgents(cfg);
    // The chosen agent falls back to the first declared agent and then to "default". The folder is
    // only built here, not created or checked on disk.
    a = declared.empty() ? "default" : declared.front();
  }
  *folder = cfg.RoadmapDir + "/" + a + "/" + std::string(state);
  return true;
}

std::string agentFromPath(std::string_view base, std::string_view p) {
  // Each side is made absolute, or only cleaned when that fails, and then its links are resolved
  // where possible. A link under base that points outside therefore yields a relative path
  // starting with "..".
  auto absolute = [](std::string_view s) {
    Result<std::string> abs = path::Abs(s);
    std::string a = abs.ok() ? *abs : path::Clean(s);
    Result<std::string> resolved = path::EvalSymlinks(a);
    return resolved.ok() ? *resolved : a;
  };
  Result<std::string> rel = path::Rel(absolute(base), absolute(p));
  // A path that cannot be resolved keeps its written form, so a missing folder still yields its
  // own name as the first segment.
  if (!rel.ok() || *rel == ".") return "";
  // Only the first segment counts: "alice/REQ-1.md" gives "alice". A file directly under base
  // gives its own name.
  std::string first = rel->substr(0, rel->find('/'));
  return first == ".." ? "" : first;
}

std::string findRoadmapByBasename(std::string_view fileName, std::string_view agent,
                                  const config::ProjectConfig& cfg) {
  // In by_agent mode the agent folder sits between the roadmap root and the state folder.
  const std::string prefix = project::isByAgent(cfg)
                                 ? cfg.RoadmapDir + "/" + std::string(agent) + "/"
                                 : cfg.RoadmapDir + "/";
  // States are tried in lifecycleStateSet order and the first hit wins, so a name present in two
  // states reports only the earlier one.
  for (std::string_view state : project::lifecycleStateSet) {
    std::string candidate = prefix + std::string(state) + "/" + std::string(fileName);
    if (fs::Exists(candidate)) return candidate;
  }
  return "";
}

std::vector<roadmapCrossMatch> findRoadmapByBasenameOtherAgents(std::string_view fileName,
                                                                std::string_view agent,
                                                                const config::ProjectConfig& cfg) {
  std::vector<roadmapCrossMatch> matches;
  // A flat layout has no other namespaces to search.
  if (!project::isByAgent(cfg)) return matches;
  const std::string name(fileName);
  for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg)) {
    // Folders named like a lifecycle state are the flat layout's state folders, not agents. Flat
    // copies are found by the loop below with an empty agent.
    if (ns == agent || project::isLifecycleState(ns)) continue;
    for (std::string_view state : project::lifecycleStateSet) {
      std::string candidate = cfg.RoadmapDir + "/" + ns + "/" + std::string(state) + "/" + name;
      if (fs::Exists(candidate)) matches.push_back({forwardSlashes(candidate), ns});
    }
  }
  for (std::string_view state : project::lifecycleStateSet) {
    std::string candidate = cfg.RoadmapDir + "/" + std::string(state) + "/" + name;
    if (fs::Exists(candidate)) matches.push_back({forwardSlashes(candidate), ""});
  }
  return matches;
}

Status NewRoadmapFromContent(std::string_view title, const std::string& reqPath,
                             std::string_view content, std::string_view agent, bool force,
                             std::ostream& out, std::ostream& err) {
  // Namespace and title are checked before the config is loaded or any folder is prepared.
  Status agentOk = checkAgentNamespace(agent);
  if (!agentOk.ok()) return agentOk;
  if (!singleLine(title)) return multiLineTitle();
  VORLANE_TRY(cfg, config::Load());
  const bool byAgent = project::isByAgent(cfg);
  std::string wanted(agent);
  // An explicit agent wins. Otherwise, in by_agent mode, the REQ's folder under the REQ root
  // supplies one.
  if (byAgent && wanted.empty() && !reqPath.empty()) wanted = agentOfREQFolder(cfg, reqPath);
  Result<std::string> ns = project::ResolveWriteAgent(wanted, cfg);
  if (!ns.ok()) return std::move(ns).take_error();

  std::string folder;
  if (byAgent) {
    // In by_agent mode the folder is <roadmap_dir>/<ns>/backlog; in flat mode it is
    // <roadmap_dir>/backlog.
    if (!agentStateDir(*ns, "backlog", cfg, &folder))
      return MakeError("cannot resolve backlog dir in by_agent mode");
  } else {
    folder = cfg.RoadmapDir + "/backlog";
  }
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("NewRoadmapFromContent", std::move(root).take_error());
  // The backlog folder is resolved against the project root and prepared before the file name is
  // built.
  const std::string dir = checkedPath(*root, folder);
  Status prepared = PrepareDocumentDir(*root, dir, dir);
  if (!prepared.ok()) return prepared;

  // The name depends only on the document date and the title's slug, so two titles with the same
  // slug on the same date collide.
  const std::string name = "ROADMAP-" + documentDate() + "-" + toSlug(title) + ".md";
  const std::string target = folder + "/" + name;

  // The lookup covers every state folder of this namespace, not only backlog.
  const std::string existing = findRoadmapByBasename(name, *ns, cfg);
  // The file exists in another state. Forcing is an error, because writing to backlog would leave
  // two copies. Without force the existing file is kept and the REQ link is reconciled to it.
  if (!existing.empty() && existing != target) {
    if (force)
      return MakeError("roadmap " + name + " já existe em " + existing +
                       " — --force não cria duplicata em estado diferente; mova ou apague o "
                       "existente primeiro");
    err << "roadmap " << name << " já existe em " << existing
        << " — nada sobrescrito; use --force para recriar (apenas no mesmo estado)\n";
    reconcileExistingRoadmapLink(reqPath, existing, cfg, out, err);
    return Status::Ok();
  }
  // The file exists in backlog itself. Without force it is kept; with force, control falls through
  // and the file is overwritten.
  if (!existing.empty() && !force) {
    err << "roadmap " << name << " já existe em " << target
        << " (criada por `vorlane req new`?) — nada sobrescrito; use --force para recriar\n";
    reconcileExistingRoadmapLink(reqPath, target, cfg, out, err);
    return Status::Ok();
  }
  // The other namespaces are searched only when this namespace has no copy. A single match is
  // handled like a copy in another state.
  if (existing.empty() && byAgent) {
    std::vector<roadmapCrossMatch> others = findRoadmapByBasenameOtherAgents(name, *ns, cfg);
    if (others.size() == 1) {
      const roadmapCrossMatch& m = others[0];
      if (force)
        return MakeError("roadmap " + name + " já existe em " + m.path + " (agente " +
                         agentOrFlat(m.agent) +
                         ") — --force não cria duplicata em namespace diferente; mova ou apague "
                         "o existente primeiro");
      err << "roadmap " << name << " já existe em " << m.path << " (agente " << agentOrFlat(m.agent)
          << ") — nada criado em namespace " << *ns
          << "; mova o existente ou use o agente correto\n";
      reconcileExistingRoadmapLink(reqPath, m.path, cfg, out, err);
      return Status::Ok();
    }
    // With several matches there is no single file to link, so the REQ link is left untouched and
    // only a notice is written.
    if (others.size() > 1) {
      std::vector<std::string> listed;
      for (const roadmapCrossMatch& m : others)
        listed.push_back(m.path + " (agente " + agentOrFlat(m.agent) + ")");
      err << "roadmap " << name
          << " encontrada em múltiplos namespaces — nada criado: " << text::Join(listed, "; ")
          << "\n";
      return Status::Ok();
    }
  }

  // Empty content means the blank template, dated and namespaced like the file name and folder.
  const std::string text = content.empty() ? BlankRoadmapText(title, documentDate(), reqPath, *ns)
                                           : std::string(content);
  // Without --force the file is created exclusively: a roadmap made between
  // the lookup above and this write is never truncated.
  Status written = pathguard::WriteInPlace(
      *root, checkedPath(*root, target), text, 0644,
      force ? pathguard::WriteMode::kTruncate : pathguard::WriteMode::kExclusive);
  if (!written.ok()) {
    Error e = std::move(written).take_error();
    // A path-guard refusal is returned as is, without the "writing roadmap" wrapper.
    if (e.kind == ErrorKind::kRefused) return e;
    // Another writer created the file between the lookup and the exclusive write. This is handled
    // like finding it beforehand: a notice, the link reconciled, and success.
    if (!force && e.kind == ErrorKind::kExist) {
      err << "roadmap " << target << " já existe — nada sobrescrito; use --force para recriar\n";
      reconcileExistingRoadmapLink(reqPath, target, cfg, out, err);
      return Status::Ok();
    }
    return Wrap("writing roadmap", std::move(e));
  }
  out << "✓ created " << target << "\n";
  // The REQ is linked only after a successful write, to the path just created.
  linkREQToRoadmap(reqPath, target, out, err);
  return Status::Ok();
}

Status NewRoadmapFromREQ(const std::string& reqPath, std::string_view agent, bool force,
                         std::ostream& out, std::ostream& err) {
  // Checked before the REQ is read, so a bad namespace never costs a file read.
  Status agentOk = checkAgentNamespace(agent);
  if (!agentOk.ok()) return agentOk;
  Result<std::string> data = fs::ReadRegularFile(reqPath);
  if (!data.ok()) return Wrap("reading REQ", std::move(data).take_error());
  REQForRoadmap req = parseREQForRoadmap(*data);
  // When the REQ has no title line, the title comes from its file name; "REQ-login.md" gives
  // "login".
  std::string title = req.title.empty() ? titleFromREQName(path::Base(reqPath)) : req.title;
  // The title is checked here as well, because it enters the derived text before
  // NewRoadmapFromContent sees it.
  if (!singleLine(title)) return multiLineTitle();
  VORLANE_TRY(cfg, config::Load());
  std::string wanted(agent);
  // The namespace is resolved here too, so the derived text's squad field names the same namespace
  // the file is written into.
  if (project::isByAgent(cfg) && wanted.empty()) wanted = agentOfREQFolder(cfg, reqPath);
  Result<std::string> ns = project::ResolveWriteAgent(wanted, cfg);
  if (!ns.ok()) return std::move(ns).take_error();
  // The resolved namespace is passed on non-empty, so NewRoadmapFromContent resolves it as given
  // and skips the REQ-folder lookup.
  const std::string content = DerivedRoadmapText(title, documentDate(), reqPath, *ns, req);
  return NewRoadmapFromContent(title, reqPath, content, *ns, force, out, err);
}

}  // namespace vorlane::generators
