/*
 * Traceability rules between roadmaps, REQs and ADRs. Each rule walks either the REQ files
 * (forEachREQ, through the REQ locator) or the entries of the roadmap folders of a lifecycle state
 * (forEachStateEntry). It reads link markers with the project reference helpers and returns its
 * findings as text. Locator and read failures mostly become findings rather than errors. ADR
 * lookups go through one ADRFinder per rule and share adrStatusIn. blockedREQs returns the
 * draft-ADR blocking as a map instead of as findings.
 */
#include "validator/rules_trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <functional>
#include <optional>
#include <set>
#include <unordered_set>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "project/adrs.h"
#include "project/dates.h"
#include "project/docreaders.h"
#include "project/readcache.h"
#include "project/refs.h"
#include "project/reqs.h"
#include "project/workdir.h"
#include "validator/checks.h"
#include "validator/inspect.h"
#include "validator/roadmap_rules.h"
#include "validator/rules_files.h"
#include "validator/rules_traceid.h"

namespace vorlane::validator {

namespace {

// Appended to every "no linked …" message in this file.
constexpr std::string_view kLinkHint =
    "(marker must start the line with a real, non-placeholder value)";

/// The REQ files with their texts; when they cannot be located, the
/// locator's error text becomes a finding and null is returned.
project::REQDocs reqDocsOrFinding(const config::ProjectConfig& cfg, Findings& findings) {
  auto docs = project::resolveREQDocs(cfg);
  if (!docs.ok()) {
    findings.push_back(docs.error().message);
    return nullptr;
  }
  return *docs;
}

/// Calls `visit(path, text)` for every readable REQ file, in path order;
/// a locator failure is the only finding, an unreadable file one finding.
void forEachREQ(std::string_view rule, const config::ProjectConfig& cfg, Findings& findings,
                const std::function<void(const std::string&, const std::string&)>& visit) {
  project::REQDocs docs = reqDocsOrFinding(cfg, findings);
  if (!docs) return;
  for (const project::Doc& doc : *docs)
    if (const std::string* text = docTextForRule(rule, doc, findings)) visit(doc.path, *text);
}

/// The roadmaps of one state that lack a REQ link.
Findings stateHasREQ(std::string_view rule, std::string_view state,
                     const config::ProjectConfig& cfg) {
  Findings findings;
  forEachStateEntry(
      rule, state, cfg, findings, [&](const std::string& name, const std::string& text) {
        // A roadmap passes when any configured REQ link field carries a structured value. The
        // message quotes the entry name, not its path.
        if (!project::contentHasStructuredRefValue(text, cfg.LinkFieldsReq))
          findings.push_back(fmt::format("roadmap {} is in {} but has no linked REQ {}",
                                         text::Quote(name), state, kLinkHint));
      });
  return findings;
}

/// The status of the ADR file called exactly `name` (the first non-folder
/// of that base name under the configured ADR directories, in order). No
/// such file: ("", ok), which counts as accepted. An unreadable file: ("",
/// not ok), and, when `findings` is given, "<rule>: could not inspect …"
/// appended to it.
AdrStatusLookup adrStatusIn(std::string_view rule, std::string_view name, project::ADRFinder& adrs,
                            Findings* findings) {
  std::string file = adrs.Find(name);
  if (file.empty()) return {"", true};
  auto content = project::readRegularFileShared(file);
  if (!content.ok()) {
    // With a null `findings`, as blockedREQs passes, the read failure is silent.
    if (findings != nullptr) findings->push_back(couldNotInspect(rule, file, content.error()));
    return {"", false};
  }
  return {project::resolveAdrStatus(**content), true};
}

/// adrStatusIn reduced to "not accepted"; (false, not ok) when the file
/// could not be read.
AdrDraftLookup adrDraftIn(std::string_view rule, std::string_view name, project::ADRFinder& adrs,
                          Findings* findings) {
  AdrStatusLookup s = adrStatusIn(rule, name, adrs, findings);
  // An unreadable ADR is never reported as not accepted, so it blocks nothing.
  if (!s.ok) return {false, false};
  return {project::statusIsNotAccepted(s.status), true};
}

/// The names of `names` that occur in `text` as exact-case substrings. The
/// text is scanned once at each ".md" it holds, so the cost does not grow
/// with the product of names and text.
std::unordered_set<std::string_view> occurringNames(std::string_view text,
                                                    const std::vector<std::string>& names) {
  // wanted and found hold views into `names`, so the returned set stays valid only while `names`
  // lives.
  std::unordered_set<std::string_view> wanted, found;
  // For each length of a wanted name, the bytes such names begin with: a
  // candidate whose first byte is not among them needs no lookup.
  std::map<size_t, std::bitset<256>> firstBytes;
  for (const std::string& n : names) {
    // A name shorter than three bytes or not ending in ".md" gets one plain search of its own.
    if (n.size() >= 3 && n.compare(n.size() - 3, 3, ".md") == 0) {
      wanted.insert(n);
      firstBytes[n.size()].set(static_cast<unsigned char>(n[0]));
    } else if (text.find(n) != std::string_view::npos) {
      found.insert(n);
    }
  }
  // The lengths are in ascending order, as the map keeps them. The inner loop can therefore stop
  // at the first length longer than the text up to the end of ".md".
  const std::vector<std::pair<size_t, std::bitset<256>>> lengths(firstBytes.begin(),
                                                                 firstBytes.end());
  // Searching again from at + 1 visits every ".md". In "see ADR-1.md", ".md" is at 9 and end is
  // 12. An 8-byte name would start at 4, where 'A' is among the first bytes of 8-byte names, so
  // "ADR-1.md" is looked up and found.
  for (size_t at = text.find(".md"); at != std::string_view::npos; at = text.find(".md", at + 1)) {
    const size_t end = at + 3;
    for (const auto& [len, first] : lengths) {
      // A name of length len would have to start at end - len, which lies before the text when len
      // > end.
      if (len > end) break;
      if (!first.test(static_cast<unsigned char>(text[end - len]))) continue;
      auto it = wanted.find(text.substr(end - len, len));
      if (it != wanted.end()) found.insert(*it);
    }
  }
  return found;
}

std::string sortedJoined(std::vector<std::string> paths) {
  // Sorted so that the paths in a message do not depend on the order the resolver returned them.
  std::sort(paths.begin(), paths.end());
  return text::Join(paths, ", ");
}

}  // namespace

// The open REQs mapped to their blocking ADRs that are not accepted. Unlike
// validateREQsNotBlockedByDraftADRs, it reports nothing: an unreadable REQ, a failed parse of its
// blocking list and an unreadable ADR are all skipped silently. Only a locator failure is an
// error.
Result<BlockedREQMap> blockedREQs(const config::ProjectConfig& cfg) {
  auto docs = project::resolveREQDocs(cfg);
  if (!docs.ok()) return std::move(docs).take_error();
  BlockedREQMap blocked;
  project::ADRFinder adrs(cfg.ADRDirs);
  for (const project::Doc& doc : **docs) {
    const std::string& file = doc.path;
    // "Status: Open" is a plain substring search, so it matches anywhere in the text.
    if (!doc.text.ok() || !text::Contains(**doc.text, "Status: Open")) continue;
    // The blocking list is parsed from the file path, not from the text already read.
    auto names = project::parseBlockedADRs(file);
    if (!names.ok()) continue;
    std::vector<std::string> kept;
    for (const std::string& name : *names)
      if (adrDraftIn("blocked_by_draft_adr", name, adrs, nullptr).notAccepted)
        kept.push_back(name);
    // Keyed by path: two REQs of the same file name in different folders
    // are two entries.
    if (!kept.empty()) blocked[file] = std::move(kept);
  }
  return blocked;
}

// The body starts after the second line whose trimmed text is "---". For example, "---\nroadmap:
// a.md\n---\nRoadmap: b.md" is searched only in "Roadmap: b.md". With fewer than two such lines
// there is no body and the result is empty.
std::string extractBodyRefPath(std::string_view text, std::string_view field) {
  text::SplitIter lines{text, "\n"};
  int fences = 0;
  for (std::string_view line; lines.Next(&line);) {
    if (text::TrimSpaceView(line) != "---") continue;
    if (++fences < 2) continue;
    // The body: the lines after this one, as they stand in the text.
    return project::extractRefPath(lines.done ? std::string_view() : lines.rest, field);
  }
  return "";
}

Result<Findings> validateWIPHasREQ(const config::ProjectConfig& cfg) {
  // The rule name both tags read failures and, together with the state, fills the message.
  return stateHasREQ("wip_has_req", "wip", cfg);
}

Result<Findings> validateBlockedHasREQ(const config::ProjectConfig& cfg) {
  return stateHasREQ("blocked_has_req", "blocked", cfg);
}

Result<Findings> validateREQsHaveADR(const config::ProjectConfig& cfg) {
  Findings findings;
  forEachREQ("req_has_adr", cfg, findings, [&](const std::string& file, const std::string& text) {
    // A REQ passes when any configured ADR link field has a structured value.
    if (!project::contentHasStructuredRefValue(text, cfg.LinkFieldsADR))
      findings.push_back(
          fmt::format("req {} has no linked ADR {}", text::Quote(path::Base(file)), kLinkHint));
  });
  return findings;
}

Result<ReqRoadmapResult> validateREQsHaveRoadmap(const config::ProjectConfig& cfg) {
  ReqRoadmapResult result;
  // A locator failure is the only finding, and no REQ is examined.
  project::REQDocs docs = reqDocsOrFinding(cfg, result.findings);
  if (!docs) return result;
  Findings dropped;  // read failures of the reverse-link tables are not reported here
  const std::set<std::string> links = buildRoadmapReqLinks(dropped, cfg);
  const std::optional<std::set<std::string>> traceIndex = buildRoadmapTraceIdIndex(dropped, cfg);
  for (const project::Doc& doc : *docs) {
    const std::string& file = doc.path;
    // Every located REQ counts as examined, including unreadable and non-Done ones.
    ++result.examined;
    const std::string* text = docTextForRule("req_has_roadmap", doc, result.findings);
    if (!text || !project::reqStatusIsDone(*text)) continue;
    if (project::contentHasStructuredRefValue(*text, cfg.LinkFieldsRoadmap)) continue;
    const std::string name = path::Base(file);
    // Without a forward Roadmap field, reqHasReverseLink checks the roadmap-side tables built
    // above.
    if (reqHasReverseLink(name, *text, links, traceIndex, cfg)) continue;
    std::string msg = fmt::format("req {} has no linked Roadmap {}", text::Quote(name), kLinkHint);
    // A grandfathered REQ's message goes to `exempt`, with the cutoff appended, instead of to
    // `findings`.
    if (project::reqIsGrandfathered(*text, file))
      result.exempt.push_back(msg + " — exempt as pre-cutoff (" + project::reqRoadmapCutoffDate().String() +
                              ")");
    else
      result.findings.push_back(std::move(msg));
  }
  return result;
}

// Returns nothing when there is neither a finding nor an exemption. Otherwise it returns the
// exempt messages followed by one summary line. For example, 2 exempt, 1 finding and 10 examined
// give three lines, the last reading 2 exempt, 1 enforced, 10 scanned.
Findings reqRoadmapAlwaysWarn(const Findings& findings, const Findings& exempt, int64_t examined) {
  if (findings.empty() && exempt.empty()) return {};
  Findings out = exempt;
  out.push_back(fmt::format(
      "req_has_roadmap grandfathering: {} REQ(s) without a linked Roadmap exempt as created "
      "before the cutoff {}, {} enforced as created on/after it, {} REQ(s) scanned (cutoff "
      "declared in internal/validator/validator_req_roadmap_cutoff)",
      exempt.size(), project::reqRoadmapCutoffDate().String(), findings.size(), examined));
  return out;
}

Result<Findings> validateREQRoadmapSync(const config::ProjectConfig& cfg) {
  Findings findings;
  forEachREQ(
      "req_roadmap_sync", cfg, findings, [&](const std::string& file, const std::string& text) {
        // The frontmatter value gets a "roadmap: " prefix so extractRefPath reads it the way it
        // reads a marker line.
        std::string front =
            project::extractRefPath("roadmap: " + project::extractFrontmatterField(text, "roadmap"), "roadmap");
        std::string body = extractBodyRefPath(text, "Roadmap");
        // Only a REQ that names its roadmap in both places can diverge.
        if (front.empty() || body.empty()) return;
        // Only base names are compared, after quotes and backticks are trimmed from both ends. So
        // "docs/roadmaps/wip/x.md" and "`x.md`" agree, and a same-named file in another folder is
        // not a divergence.
        if (path::Base(text::Trim(front, "\"'`")) == path::Base(text::Trim(body, "\"'`"))) return;
        findings.push_back(fmt::format("req {} has divergent roadmap links: frontmatter={} body={}",
                                       text::Quote(path::Base(file)), text::Quote(front),
                                       text::Quote(body)));
      });
  return findings;
}

Result<Findings> validateADRsAreReferenced(const config::ProjectConfig& cfg) {
  Findings findings;
  std::vector<std::string> adrNames;
  const std::optional<std::string> cwd = project::absoluteCWD();
  // ADR files that isOutsideDir places outside the working directory are not checked for
  // references.
  for (const std::string& adr : project::ResolveADRFiles(cfg))
    if (!project::isOutsideDir(cwd, adr)) adrNames.push_back(path::Base(adr));
  // If the REQs cannot be located, no ADR is reported as unreferenced.
  project::REQDocs docs = reqDocsOrFinding(cfg, findings);
  if (!docs) return findings;
  std::vector<const std::string*> texts;
  size_t total = 0;
  for (const project::Doc& doc : *docs)
    if (const std::string* text = docTextForRule("adr_orphan", doc, findings)) {
      total += text->size();
      texts.push_back(text);
    }
  // One text, as the REQs read one after the other: a name may span two.
  std::string all;
  all.reserve(total);
  for (const std::string* text : texts) all += *text;
  // A name counts as referenced when it occurs anywhere as an exact-case substring, even inside a
  // longer name or a path.
  const std::unordered_set<std::string_view> referenced = occurringNames(all, adrNames);
  for (const std::string& name : adrNames)
    if (referenced.count(name) == 0)
      findings.push_back(fmt::format("adr {} is not referenced by any REQ", text::Quote(name)));
  return findings;
}

Result<Findings> validateRefTargetsExist(const config::ProjectConfig& cfg) {
  constexpr std::string_view kRule = "ref_targets_exist";
  Findings findings;
  auto located = project::resolveREQDocs(cfg);
  std::vector<std::string> reqFiles;
  if (located.ok()) {
    // A locator failure leaves reqFiles empty. The roadmap pass still runs, and the error is
    // reported after it.
    reqFiles.reserve((*located)->size());
    for (const project::Doc& doc : **located) reqFiles.push_back(doc.path);
  }

  // done and abandoned roadmaps are not checked for REQ links.
  for (std::string_view state : {"wip", "blocked", "backlog", "analyzing"}) {
    forEachStateEntry(
        kRule, state, cfg, findings, [&](const std::string& name, const std::string& text) {
          std::string link = project::extractRefPath(text, "REQ");
          if (link.empty()) return;
          project::RefMatch m = project::resolveREQRefStatus(reqFiles, link);
          if (m.paths.size() == 1 && !m.stale) return;  // the usual case: no finding
          std::string head =
              fmt::format("roadmap {} links to REQ {}", text::Quote(name), text::Quote(link));
          // No match, several matches (listed sorted) or one stale match each give one message.
          if (m.paths.empty())
            findings.push_back(head + " which does not exist");
          else if (m.paths.size() > 1)
            findings.push_back(head +
                               " is ambiguous: found at multiple paths: " + sortedJoined(m.paths));
          else if (m.stale)
            findings.push_back(head + " but the file was found at " + m.paths[0] + " (stale path)");
        });
  }
  if (!located.ok()) {
    findings.push_back(located.error().message);
    return findings;
  }

  for (const project::Doc& doc : **located) {
    const std::string& file = doc.path;
    const std::string* text = docTextForRule(kRule, doc, findings);
    if (!text) continue;
    auto name = [&] { return text::Quote(path::Base(file)); };
    std::string adr = project::extractRefPath(*text, "ADR");
    // The ADR link is only checked to exist, via referenceExists on the path as written.
    if (!adr.empty() && !project::referenceExists(adr))
      findings.push_back(
          fmt::format("req {} links to ADR {} which does not exist", name(), text::Quote(adr)));
    std::string roadmap = project::extractRefPath(*text, "Roadmap");
    if (roadmap.empty()) continue;
    // Roadmap links resolve across the state folders, so several matches mean the name lies in
    // more than one state.
    project::RefMatch m = project::resolveRoadmapRefStatus(roadmap, cfg);
    if (m.paths.size() == 1 && !m.stale) continue;  // the usual case: no finding
    std::string head = fmt::format("req {} links to Roadmap {}", name(), text::Quote(roadmap));
    if (m.paths.empty())
      findings.push_back(head + " which does not exist");
    else if (m.paths.size() > 1)
      findings.push_back(head +
                         " is ambiguous: found in multiple states: " + sortedJoined(m.paths));
    else if (m.stale)
      findings.push_back(head + " but the file is now in " + path::Base(path::Dir(m.paths[0])) +
                         "/ (stale state path)");
  }
  return findings;
}

Result<Findings> validateREQRoadmapLifecycle(const config::ProjectConfig& cfg) {
  Findings findings;
  forEachREQ("req_roadmap_lifecycle", cfg, findings,
             [&](const std::string& file, const std::string& text) {
               // Only REQs whose status is Open are checked.
               if (!project::reqStatusIsOpen(text)) return;
               std::string link = project::extractRefPath(text, "Roadmap");
               if (link.empty()) return;
               project::RefMatch m = project::resolveRoadmapRefStatus(link, cfg);
               // Missing or ambiguous links give nothing here; ref_targets_exist reports those.
               if (m.paths.size() != 1) return;
               auto info = project::statPath(m.paths[0]);
               // A match that cannot be stat'ed, or that is a folder, is not reported.
               if (!info.ok() || info->is_dir()) return;
               // The match's parent folder must be named exactly "done".
               if (path::Base(path::Dir(m.paths[0])) != "done") return;
               findings.push_back(fmt::format("req {} is Open but linked Roadmap {} is in done/",
                                              text::Quote(path::Base(file)), text::Quote(link)));
             });
  return findings;
}

Result<Findings> validateADRAcceptedWhenREQDone(const config::ProjectConfig& cfg) {
  constexpr std::string_view kRule = "adr_accepted_when_req_done";
  Findings findings;
  project::ADRFinder adrs(cfg.ADRDirs);
  forEachREQ(kRule, cfg, findings, [&](const std::string& file, const std::string& text) {
    if (!project::reqStatusIsDone(text)) return;
    std::string link = project::extractRefPath(text, "ADR");
    if (link.empty()) return;
    // Only the link's base name is looked up in the ADR folders, so the folder written in the link
    // does not matter.
    const std::string adr = path::Base(link);
    AdrStatusLookup s = adrStatusIn(kRule, adr, adrs, &findings);
    // A missing ADR gives no finding here. An unreadable one has already been reported by
    // adrStatusIn.
    if (!s.ok || !project::statusIsNotAccepted(s.status)) return;
    findings.push_back(fmt::format("REQ {} is Done but linked ADR {} is not accepted (status: {})",
                                   text::Quote(path::Base(file)), text::Quote(adr), s.status));
  });
  return findings;
}

Result<Findings> validateREQsNotBlockedByDraftADRs(const config::ProjectConfig& cfg) {
  constexpr std::string_view kRule = "blocked_by_draft_adr";
  Findings findings;
  project::ADRFinder adrs(cfg.ADRDirs);
  forEachREQ(kRule, cfg, findings, [&](const std::string& file, const std::string& text) {
    // Here the open test is the plain substring "Status: Open", not reqStatusIsOpen.
    if (!text::Contains(text, "Status: Open")) return;
    auto names = project::parseBlockedADRs(file);
    // A blocking list that cannot be parsed gives one finding, and that REQ is skipped.
    if (!names.ok()) {
      findings.push_back(couldNotInspect(kRule, file, names.error()));
      return;
    }
    // One finding per not-accepted ADR, in the order parseBlockedADRs returns them. An unreadable
    // ADR adds its could-not-inspect finding through adrDraftIn instead.
    for (const std::string& name : *names)
      if (adrDraftIn(kRule, name, adrs, &findings).notAccepted)
        findings.push_back(
            fmt::format("REQ {} is blocked by not-accepted ADR: {}", path::Base(file), name));
  });
  return findings;
}

}  // namespace vorlane::validator
