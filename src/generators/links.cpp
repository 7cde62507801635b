/*
 * Keeps a REQ document and its roadmap document pointing at each other by rewriting "key: value"
 * reference lines in their text. All rewriting goes through rewriteREQRoadmapRefWith, which walks
 * the lines with a fence-driven phase and replaces each value that a RefTest accepts; the tests
 * come from the fillable predicates or from sameBase, which compares file names only. The link,
 * reconcile and sync functions read a document, decide whether it may be touched, rewrite it in
 * memory, then write it through checkedPath and the path guard under the project root.
 * Confirmations go to `out` and warnings to `err`.
 */
#include "generators/links.h"

#include <algorithm>
#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "generators/project_root.h"
#include "generators/roadmap_lookup.h"
#include "config/yaml_scalar.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/locators.h"
#include "project/reqs.h"

namespace vorlane::generators {

namespace {

// Prefix for the warnings printed by the link and reconcile paths; the two sync functions print
// their own "vorlane roadmap move:" and "vorlane req move:" prefixes instead.
constexpr std::string_view kNewPrefix = "vorlane roadmap new: ";

/// The key of a "key: value" line (before its first ":", trimmed) and the
/// value after it (trimmed); false when the line has no ":".
bool splitKeyLine(std::string_view line, std::string* key, std::string* value) {
  // Only the first colon splits, so a value may hold colons: "Roadmap: a: b.md" gives key
  // "Roadmap" and value "a: b.md".
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  *key = text::TrimSpace(line.substr(0, colon));
  *value = text::TrimSpace(line.substr(colon + 1));
  return true;
}

// The frontmatter test needs a quote at one end only, so a half-quoted old value still selects a
// quoted style for the new one.
bool startsOrEndsWith(std::string_view s, char c) {
  return !s.empty() && (s.front() == c || s.back() == c);
}

// The body test needs the same character at both ends before it counts as wrapping.
bool startsAndEndsWith(std::string_view s, char c) {
  return !s.empty() && s.front() == c && s.back() == c;
}

/// `v` in YAML single quotes (a quote doubled inside).
std::string singleQuoted(std::string_view v) { return "'" + text::ReplaceAll(v, "'", "''") + "'"; }

/// The frontmatter line "key: value" keeping the old value's quoting; the
/// value is escaped so that YAML reads back exactly `v`.
std::string frontmatterLine(const std::string& key, std::string_view oldValue, std::string_view v) {
  // Double quotes are checked before single ones; old "\"\"" gives a double-quoted scalar, old
  // "TBD" gives whatever FrontmatterValue chooses for a bare value.
  if (startsOrEndsWith(oldValue, '"')) return key + ": " + config::QuotedScalar(v);
  if (startsOrEndsWith(oldValue, '\'')) return key + ": " + singleQuoted(v);
  return key + ": " + config::FrontmatterValue(v);
}

/// The body line "key: value" keeping the old value's wrapping.
std::string bodyLine(const std::string& key, std::string_view oldValue, std::string_view v) {
  // Only the wrapping is carried over; the new value is inserted without escaping, unlike the
  // frontmatter.
  std::string value(v);
  // Checked in order backtick, double quote, single quote, and the first that wraps the whole old
  // value wins: "`–`" becomes "`<new>`".
  for (char c : {'`', '"', '\''}) {
    if (startsAndEndsWith(oldValue, c)) {
      value = std::string(1, c) + value + std::string(1, c);
      break;
    }
  }
  return key + ": " + value;
}

// Frontmatter values lose surrounding quote characters and body values also lose backticks, so
// "`—`" reaches the tests as "—".
std::string fmUnquoted(std::string_view v) { return text::Trim(text::TrimSpace(v), "\"'"); }
std::string bodyUnquoted(std::string_view v) { return text::Trim(text::TrimSpace(v), "`\"'"); }

/// Writes `data` over the existing document `file` (absolute, checked
/// under `root`).
Status rewriteDocument(const std::string& root, const std::string& file, std::string_view data) {
  // Truncates and rewrites the existing file in place with mode 0644.
  return pathguard::WriteInPlace(root, file, data, 0644, pathguard::WriteMode::kTruncate);
}

// Copies the base into the closure, so the returned test stays valid after `base`'s storage goes
// away.
RefTest sameBase(std::string_view base) {
  std::string b(base);
  return [b](std::string_view v) { return refBase(v) == b; };
}

}  // namespace

std::string forwardSlashes(std::string_view p) { return text::ReplaceAll(p, "\\", "/"); }

// "docs\\req\\REQ-1.md" gives "REQ-1.md"; a trailing slash, as in "a/b/", gives "".
std::string refBase(std::string_view ref) {
  std::string p = forwardSlashes(ref);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Absolute paths are only cleaned ("/elsewhere/./x" becomes "/elsewhere/x"); relative ones are
// joined to `root`.
std::string checkedPath(const std::string& root, std::string_view p) {
  return path::IsAbs(p) ? path::Clean(p) : path::Join(root, p);
}

bool reqRoadmapFMIsFillable(std::string_view value) {
  // The suffix test is case-sensitive and applies after trimming, so "R.MD" stays fillable while
  // "R.md  " does not.
  return !text::TrimSpace(value).ends_with(".md");
}

bool reqRoadmapBodyIsFillable(std::string_view value) {
  std::string v = bodyUnquoted(value);
  if (v.empty() || v == "-" || v == "–" || v == "—") return true;
  // An unterminated "<!-- open" is not fillable because it lacks "-->".
  return v.starts_with("<!--") && v.ends_with("-->");
}

RefRewrite rewriteREQRoadmapRefWith(std::string_view text, const RefTest& fmTest,
                                    const RefTest& bodyTest, std::string_view fmKey,
                                    std::string_view bodyKey, bool firstBodyOnly,
                                    std::string_view newValue) {
  // CR LF is turned into LF before splitting, so a changed document comes back with LF line ends
  // throughout.
  std::vector<std::string> lines = text::Split(text::ReplaceAll(text, "\r\n", "\n"), "\n");
  // kBefore skips everything up to the first "---" line, kInside is the frontmatter, and kAfter is
  // the body. An unclosed block keeps every later line in kInside.
  enum { kBefore, kInside, kAfter } phase = kBefore;
  bool changed = false;
  bool bodyAccepted = false;
  for (std::string& line : lines) {
    // Fences are recognised after trimming; in kAfter a "---" line has no colon and is simply
    // skipped.
    const bool fence = text::TrimSpace(line) == "---";
    if (phase == kBefore) {
      if (fence) phase = kInside;
      continue;
    }
    if (phase == kInside && fence) {
      phase = kAfter;
      continue;
    }
    std::string key, value;
    if (!splitKeyLine(line, &key, &value)) continue;
    std::string updated;
    if (phase == kInside) {
      // Keys match in any letter case, so in an unclosed block a "Roadmap:" line also matches the
      // frontmatter key "roadmap".
      if (!text::EqualFold(key, fmKey) || !fmTest(fmUnquoted(value))) continue;
      updated = frontmatterLine(key, value, newValue);
    } else {
      // Once one body line has been accepted, later ones are skipped even if that line already
      // held the new value. A rejected line such as "REQ: none" does not use up this slot.
      if (firstBodyOnly && bodyAccepted) continue;
      if (!text::EqualFold(key, bodyKey) || !bodyTest(bodyUnquoted(value))) continue;
      bodyAccepted = true;
      updated = bodyLine(key, value, newValue);
    }
    // An accepted line that already reads the same does not count as a change.
    if (updated != line) {
      line = std::move(updated);
      changed = true;
    }
  }
  // Without a change the caller gets the original text back, CR LF included.
  if (!changed) return {std::string(text), false};
  // Joining with "\n" restores the final newline, because the text's trailing "\n" left an empty
  // last element.
  return {text::Join(lines, "\n"), true};
}

RefRewrite rewriteREQRoadmapRef(std::string_view text, std::string_view oldBase,
                                std::string_view newValue) {
  RefTest same = sameBase(oldBase);
  // On the REQ side every accepted body "Roadmap:" line follows, not only the first.
  return rewriteREQRoadmapRefWith(text, same, same, "roadmap", "Roadmap", false, newValue);
}

RefRewrite rewriteRoadmapREQRef(std::string_view text, std::string_view oldBase,
                                std::string_view newValue) {
  RefTest same = sameBase(oldBase);
  // On the roadmap side only the first accepted "REQ:" body line follows.
  return rewriteREQRoadmapRefWith(text, same, same, "req", "REQ", true, newValue);
}

namespace {

/// Rewrites the document `file` (absolute, or relative to the project root)
/// with `data` after the containment check; true when it was written. With
/// no project root or a failed write it prints "<skipped>: <cause>" or
/// "<failed>: <cause>" after the command's prefix; the guard reports a
/// refused path itself.
bool rewriteReported(std::string_view file, std::string_view data, const std::string& skipped,
                     const std::string& failed, std::ostream& err) {
  // The root is needed both for the containment check and for the write, so without it nothing is
  // written.
  Result<std::string> root = projectRoot();
  if (!root.ok()) {
    err << kNewPrefix << skipped << ": " << root.error().message << "\n";
    return false;
  }
  const std::string checked = checkedPath(*root, file);
  // The guard prints its own refusal, so no extra message is added here.
  if (!pathguard::RejectAndReport(*root, checked).ok()) return false;
  Status written = rewriteDocument(*root, checked, data);
  if (!written.ok()) {
    err << kNewPrefix << failed << ": " << written.error().message << "\n";
    return false;
  }
  return true;
}

}  // namespace

void linkREQToRoadmap(const std::string& reqPath, const std::string& roadmapPath, std::ostream& out,
                      std::ostream& err) {
  if (reqPath.empty()) return;
  // The REQ is resolved to an absolute path and then through symlinks, falling back to the
  // absolute path if that fails, so the file actually read is the one rewritten.
  Result<std::string> abs = path::Abs(reqPath);
  if (!abs.ok()) {
    err << kNewPrefix << "skipped REQ backlink for " << reqPath << ": " << abs.error().message
        << "\n";
    return;
  }
  Result<std::string> resolved = path::EvalSymlinks(*abs);
  const std::string file = resolved.ok() ? *resolved : *abs;
  const std::string name = path::Base(file);
  Result<std::string> data = fs::ReadRegularFile(file);
  if (!data.ok()) {
    err << kNewPrefix << "skipped REQ backlink for " << name << ": " << data.error().message
        << "\n";
    return;
  }
  const std::string b = refBase(roadmapPath);
  const std::string current = extractFrontmatterRoadmap(*data);
  // The link is refused only when the REQ already holds a ".md" reference to a different file
  // name. "docs/roadmaps/wip/R.md" against a new ".../backlog/R.md" shares the base "R.md", so it
  // proceeds and gets moved to the new path.
  if (!reqRoadmapFMIsFillable(current) && refBase(text::TrimSpace(current)) != b) {
    err << kNewPrefix << name << " already links roadmap " << text::Quote(current)
        << " — backlink not overwritten\n";
    return;
  }
  RefTest same = sameBase(b);
  // Lines are accepted when they are fillable or already name the roadmap's file, so a stale
  // directory is corrected while another roadmap is kept.
  RefRewrite rw = rewriteREQRoadmapRefWith(
      *data, [&](std::string_view v) { return reqRoadmapFMIsFillable(v) || same(v); },
      [&](std::string_view v) { return reqRoadmapBodyIsFillable(v) || same(v); }, "roadmap",
      "Roadmap", false, roadmapPath);
  // A REQ that is already fully linked produces no output at all.
  if (!rw.changed) return;
  if (!rewriteReported(file, rw.text, "skipped REQ backlink for " + name,
                       "failed to write REQ backlink for " + name, err))
    return;
  out << "✓ linked " << name << " → " << roadmapPath << "\n";
}

void RelinkREQToRoadmap(const std::string& reqPath, const std::string& roadmapPath,
                        std::ostream& out, std::ostream& err) {
  linkREQToRoadmap(reqPath, forwardSlashes(roadmapPath), out, err);
}

namespace {

/// The roadmap text `t` with its fillable `req` references set to `reqRef`.
RefRewrite fillRoadmapREQ(std::string_view t, std::string_view reqRef) {
  // Unlike the REQ side, only fillable values are replaced; a value naming the same file is left
  // as it is.
  return rewriteREQRoadmapRefWith(
      t, [](std::string_view v) { return reqRoadmapFMIsFillable(v); },
      [](std::string_view v) { return reqRoadmapBodyIsFillable(v); }, "req", "REQ", true, reqRef);
}

}  // namespace

void reconcileExistingRoadmapLink(const std::string& reqPath, const std::string& roadmapPath,
                                  const config::ProjectConfig& cfg, std::ostream& out,
                                  std::ostream& err) {
  Result<std::string> t = fs::ReadRegularFile(roadmapPath);
  const std::string b = path::Base(roadmapPath);
  if (!reqPath.empty()) {
    if (!t.ok()) {
      err << kNewPrefix << "cannot verify ownership of " << b << ": " << t.error().message
          << " — link skipped\n";
      return;
    }
    // Ownership is decided by file name only: roadmap `req` "docs/req/REQ-1.md" and reqPath
    // "other/REQ-1.md" count as the same REQ.
    const std::string q = extractFrontmatterReq(*t);
    const bool fillable = reqRoadmapFMIsFillable(q);
    if (!fillable && refBase(q) != refBase(reqPath)) {
      err << kNewPrefix << b << " already belongs to " << q << " — link to " << path::Base(reqPath)
          << " not created\n";
      return;
    }
    // The REQ is linked even when the roadmap's `req` is non-fillable but names it; only the
    // roadmap fill below depends on `fillable`.
    linkREQToRoadmap(reqPath, forwardSlashes(roadmapPath), out, err);
    if (!fillable) return;
    // The text `t` read before the REQ was linked is the one rewritten, since that step touches
    // only the REQ file.
    RefRewrite rw = fillRoadmapREQ(*t, forwardSlashes(reqPath));
    if (!rw.changed) return;
    if (!rewriteReported(roadmapPath, rw.text, "skipped req: fill for " + b,
                         "failed to fill req: in " + b, err))
      return;
    out << "✓ linked " << b << " → " << reqPath << "\n";
    return;
  }
  // Without a REQ, an unreadable roadmap or one whose `req` is set is left alone silently.
  if (!t.ok() || !reqRoadmapFMIsFillable(extractFrontmatterReq(*t))) return;
  std::vector<std::string> reqs = findREQsPointingToRoadmap(b, cfg);
  if (reqs.empty()) {
    err << kNewPrefix << b << " has empty req: and no REQ points to it — use --req to link\n";
    return;
  }
  // With several candidates none is chosen, so the user must pick one with --req.
  if (reqs.size() > 1) {
    err << kNewPrefix << b << " has empty req: and " << reqs.size()
        << " REQs point to it — use --req to link explicitly\n";
    return;
  }
  RefRewrite rw = fillRoadmapREQ(*t, forwardSlashes(reqs[0]));
  // The extraction and the rewrite can disagree. For "# title\n---\nreq: a.md\n---\n" the
  // extracted `req` is empty, yet the rewrite finds "a.md", which ends in ".md", and leaves it.
  if (!rw.changed) {
    err << kNewPrefix << b << " has empty req: but repair produced no change — edit manually\n";
    return;
  }
  if (!rewriteReported(roadmapPath, rw.text, "skipped req: repair for " + b,
                       "failed to repair req: in " + b, err))
    return;
  out << "✓ repaired req: in " << b << " → " << reqs[0] << "\n";
}

std::vector<std::string> findREQsPointingToRoadmap(std::string_view roadmapBase,
                                                   const config::ProjectConfig& cfg) {
  std::vector<std::string> found;
  auto files = project::ResolveREQFiles(cfg);
  if (!files.ok()) return found;
  for (const std::string& f : *files) {
    Result<std::string> data = fs::ReadRegularFile(f);
    if (!data.ok()) continue;
    std::string v = extractFrontmatterRoadmap(*data);
    // Compares the base of the REQ's `roadmap` exactly, in the same letter case, with
    // `roadmapBase`, which is expected to be a bare file name.
    if (!v.empty() && refBase(v) == roadmapBase) found.push_back(f);
  }
  return found;
}

Status syncREQReferences(std::string_view oldBase, const std::string& newPath, std::ostream& out,
                         std::ostream& err) {
  VORLANE_TRY(cfg, config::Load());
  auto files = project::ResolveREQFiles(cfg);
  if (!files.ok())
    return Wrap("syncREQReferences: resolve REQ files", std::move(files).take_error());
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("syncREQReferences", std::move(root).take_error());
  std::vector<std::string> reqs = std::move(*files);
  // Sorting by base name, then by full path, makes the processing order and the printed lines
  // independent of ResolveREQFiles' order.
  std::stable_sort(reqs.begin(), reqs.end(), [](const std::string& a, const std::string& b) {
    std::string ba = path::Base(a), bb = path::Base(b);
    return ba != bb ? ba < bb : a < b;
  });
  Status first;
  // Only the first error is kept; later ones are still printed and the loop goes on to the next
  // REQ.
  auto remember = [&](Error e) {
    if (first.ok()) first = std::move(e);
  };
  for (const std::string& req : reqs) {
    const std::string name = path::Base(req);
    Result<std::string> data = fs::ReadRegularFile(req);
    if (!data.ok()) {
      err << "vorlane roadmap move: failed to sync " << name << ": " << data.error().message
          << "\n";
      remember(std::move(data).take_error());
      continue;
    }
    const std::string v = extractFrontmatterRoadmap(*data);
    // A REQ whose `roadmap` already equals `newPath` exactly is skipped without being read
    // further.
    if (v.empty() || refBase(v) != oldBase || v == newPath) continue;
    RefRewrite rw = rewriteREQRoadmapRef(*data, oldBase, newPath);
    if (!rw.changed) continue;
    const std::string file = checkedPath(*root, req);
    Status guarded = pathguard::RejectAndReport(*root, file);
    // A guard refusal is recorded, but nothing is printed here.
    if (!guarded.ok()) {
      remember(std::move(guarded).take_error());
      continue;
    }
    Status written = rewriteDocument(*root, file, rw.text);
    if (!written.ok()) {
      err << "vorlane roadmap move: failed to sync " << name << ": " << written.error().message
          << "\n";
      remember(std::move(written).take_error());
      continue;
    }
    out << "✓ synced " << name << " → " << newPath << "\n";
  }
  return first;
}

Status syncRoadmapREQReference(std::string_view reqText, std::string_view reqBase,
                               const std::string& newPath, std::ostream& out, std::ostream& err) {
  const std::string v = extractFrontmatterRoadmap(reqText);
  // A REQ with no `roadmap` has nothing to follow it, so this succeeds quietly.
  if (v.empty()) return Status::Ok();
  VORLANE_TRY(cfg, config::Load());
  const std::string wanted = refBase(v);
  std::string roadmap;
  // The first candidate whose file name matches is taken, even if others share that name.
  for (const std::string& c : roadmapCandidateFiles(cfg)) {
    if (path::Base(c) == wanted) {
      roadmap = c;
      break;
    }
  }
  if (roadmap.empty()) {
    err << "vorlane req move: roadmap " << text::Quote(wanted)
        << " not found — req: reference not updated\n";
    return Status::Ok();
  }
  Result<std::string> t = fs::ReadRegularFile(roadmap);
  if (!t.ok()) return Wrap("syncRoadmapREQReference: read roadmap", std::move(t).take_error());
  const std::string q = extractFrontmatterReq(*t);
  // An empty `req` gives an empty base, so it never matches a non-empty `reqBase` and the roadmap
  // is left unchanged.
  if (refBase(q) != reqBase || q == newPath) return Status::Ok();
  RefRewrite rw = rewriteRoadmapREQRef(*t, reqBase, newPath);
  if (!rw.changed) return Status::Ok();
  // The root is looked up only once a write is needed, so a missing root fails only in that case.
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("syncRoadmapREQReference", std::move(root).take_error());
  const std::string file = checkedPath(*root, roadmap);
  Status guarded = pathguard::RejectAndReport(*root, file);
  if (!guarded.ok()) return guarded;
  Status written = rewriteDocument(*root, file, rw.text);
  if (!written.ok())
    return Wrap("syncRoadmapREQReference: write roadmap", std::move(written).take_error());
  out << "✓ synced " << path::Base(roadmap) << " → " << newPath << "\n";
  return Status::Ok();
}

std::string FindRoadmapLinkingREQ(std::string_view reqPath, const config::ProjectConfig& cfg) {
  if (text::TrimSpace(reqPath).empty()) return "";
  const std::string p = forwardSlashes(reqPath);
  const std::string n = refBase(p);
  // A trailing slash (base "") or a bare "." names no file, so no roadmap can match.
  if (n.empty() || n == ".") return "";
  const std::string agent = reqAgentOf(p, cfg.REQDir, cfg.Agents);
  const bool byAgent = project::isByAgent(cfg);
  std::vector<std::string> kept;
  for (const std::string& c : roadmapCandidateFiles(cfg)) {
    Result<std::string> t = fs::ReadRegularFile(c);
    if (!t.ok()) continue;
    const std::string q = forwardSlashes(extractFrontmatterReq(*t));
    if (q.empty() || refBase(q) != n) continue;
    // In by_agent projects the roadmap's `req` must fall under the same agent directory as
    // `reqPath`. For REQ "docs/req/alice/REQ-1.md", a roadmap pointing at "docs/req/bob/REQ-1.md"
    // is dropped, leaving one match; without by_agent both would match and the result would be "".
    if (byAgent && reqAgentOf(q, cfg.REQDir, cfg.Agents) != agent) continue;
    kept.push_back(c);
  }
  // Several matches are treated like none, so the caller never gets an arbitrary pick.
  return kept.size() == 1 ? forwardSlashes(kept[0]) : "";
}

std::string reqAgentOf(std::string_view p, std::string_view reqDir,
                       const std::vector<std::string>& agents) {
  // Agent names that are all empty mean no agents are configured.
  bool any =
      std::any_of(agents.begin(), agents.end(), [](const std::string& a) { return !a.empty(); });
  if (!any) return "";
  // Only the base name of `reqDir` is compared, so "docs/req/" and "docs/req" both look for the
  // element "req"; `p` must already use "/" separators.
  const std::string d = path::Base(reqDir);
  std::vector<std::string> parts = text::Split(p, "/");
  size_t at = parts.size();
  // The search runs from the end, so in "req/alice/x/req/bob/REQ-1.md" the later "req" wins and
  // gives "bob".
  for (size_t i = parts.size(); i-- > 0;) {
    if (parts[i] == d) {
      at = i;
      break;
    }
  }
  // No matching element leaves `at` at the size, and a match in last place leaves nothing after
  // it; both give "". "docs/req" is an example of the latter.
  if (at + 1 >= parts.size()) return "";
  for (const std::string& a : agents)
    if (!a.empty() && a == parts[at + 1]) return a;
  return "";
}

}  // namespace vorlane::generators
