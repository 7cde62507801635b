/*
 * Writes new ADR markdown files and reads their status back. `ADRText` and `ADRDraftText` fill one
 * layout, with status Proposed or Draft, using placeholders for sections without text. `NewADR`
 * and `NewADRDraft` resolve the directory through `adrGuardPaths`, prepare it and create the file
 * with `WriteNewDocument`, so an existing file is reported instead of replaced. `resolveADRDir`
 * turns a scope into a directory, `parseADRMeta` takes the status from the last "| Status: " line,
 * and `ListADRs` prints each ADR file with that status.
 */
#include "generators/adr.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "pathguard/home.h"
#include "project/adrs.h"

namespace vorlane::generators {

namespace {

constexpr std::string_view kContextPlaceholder =
    "<!-- What is the situation that motivates this decision? -->";
constexpr std::string_view kDecisionPlaceholder = "<!-- What was decided? -->";
constexpr std::string_view kConsequencesPlaceholder =
    "<!-- What are the positive and negative consequences of this decision? -->";
constexpr std::string_view kAlternativesPlaceholder =
    "<!-- What other options were evaluated and why were they rejected? -->";

// Only an empty section becomes the placeholder; a section of spaces is kept as given.
std::string OrPlaceholder(const std::string& section, std::string_view placeholder) {
  return section.empty() ? std::string(placeholder) : section;
}

// Both kinds of ADR share one layout; only the status word differs.
std::string Layout(std::string_view status, std::string_view title, std::string_view date,
                   const std::string& context, const std::string& decision,
                   const std::string& consequences, const std::string& alternatives) {
  // The status is written twice, in the front matter and in the "> Date: D | Status: Proposed"
  // line; `parseADRMeta` reads only the second.
  std::string t;
  t += "---\nstatus: ";
  t += status;
  t += "\ndate: ";
  t += date;
  t += "\nauthor: \"\"\n---\n\n# ADR: ";
  t += title;
  t += "\n\n> Date: ";
  t += date;
  t += " | Status: ";
  t += status;
  t += "\n\n## Context\n" + context;
  t += "\n\n## Decision\n" + decision;
  t += "\n\n## Consequences\n" + consequences;
  t += "\n\n## Alternatives Considered\n" + alternatives + "\n";
  return t;
}

// The status reading stops where a line-oriented reader with a 64 KiB
// buffer would give up.
constexpr size_t kMaxLine = 64 * 1024;

}  // namespace

std::string ADRText(const ADRContent& c, std::string_view date) {
  return Layout("Proposed", c.Title, date, OrPlaceholder(c.Context, kContextPlaceholder),
                OrPlaceholder(c.Decision, kDecisionPlaceholder),
                OrPlaceholder(c.Consequences, kConsequencesPlaceholder),
                OrPlaceholder(c.Alternatives, kAlternativesPlaceholder));
}

// Every section is a placeholder, whatever the ADR will later hold.
std::string ADRDraftText(std::string_view title, std::string_view date) {
  return Layout("Draft", title, date, std::string(kContextPlaceholder),
                std::string(kDecisionPlaceholder), std::string(kConsequencesPlaceholder),
                std::string(kAlternativesPlaceholder));
}

// An empty scope counts as "project", and only that scope loads the configuration; "global" is
// `<home>/.vorlane/adr`, and anything else is a usage error.
Result<std::string> resolveADRDir(std::string_view scope) {
  if (scope.empty() || scope == "project") {
    VORLANE_TRY(cfg, config::Load());
    // `adr_dirs: []` is accepted by the configuration; there is then no
    // project ADR directory at all, which must not turn into a path.
    if (cfg.ADRDirs.empty())
      return MakeError(
          "adr_dirs está vazio em vorlane.yaml — nenhum diretório de ADR no escopo project "
          "(adicione um diretório a adr_dirs ou use --scope global)");
    // Only the first configured directory receives new ADRs.
    return cfg.ADRDirs.front();
  }
  if (scope == "global") {
    Result<std::string> home = pathguard::Dir();
    if (!home.ok()) return Wrap("localizando home dir", std::move(home).take_error());
    return path::Join({*home, ".vorlane", "adr"});
  }
  return MakeError("--scope inválido: " + text::Quote(scope) +
                       " (use \"project\" ou \"global\")",
                   ErrorKind::kUsage);
}

Status NewADR(const std::string& adrDir, const ADRContent& content, std::ostream& out) {
  // The file is written as `guard->dir` joined with the name under `guard->root`, while the path
  // printed on success is `adrDir` joined with the name.
  Result<ADRGuard> guard = adrGuardPaths(adrDir);
  if (!guard.ok()) return Wrap("resolving adrDir", std::move(guard).take_error());
  Status prepared =
      PrepareDocumentDir(guard->root, path::Join(guard->dir, ".vorlane-new-adr"), adrDir);
  if (!prepared.ok()) return prepared;

  const std::string date = documentDate();
  // For date D and slug s the file is "ADR-D-s.md", so the same title on another day gives a new
  // file.
  const std::string name = "ADR-" + date + "-" + toSlug(content.Title) + ".md";
  const std::string file = adrDir + "/" + name;
  // Created exclusively: an ADR of the same slug made earlier the same day
  // may already be edited or accepted, so it is refused, never replaced.
  Status written =
      WriteNewDocument(guard->root, path::Join(guard->dir, name), ADRText(content, date));
  if (!written.ok()) {
    Error e = std::move(written).take_error();
    // Refused errors pass through unwrapped; an existing file gets a message naming it but keeps
    // `kExist`, so callers can still tell that case apart.
    if (e.kind == ErrorKind::kRefused) return e;
    if (e.kind == ErrorKind::kExist)
      return MakeError("ADR " + text::Quote(name) + " já existe — não sobrescrito",
                       ErrorKind::kExist);
    return Wrap("writing ADR", std::move(e));
  }
  out << "created " << file << "\n";
  return Status::Ok();
}

Result<std::string> NewADRDraft(std::string_view slug, const std::string& adrDir,
                                std::ostream& out) {
  Result<ADRGuard> guard = adrGuardPaths(adrDir);
  if (!guard.ok()) return Wrap("resolving adrDir", std::move(guard).take_error());
  Status prepared =
      PrepareDocumentDir(guard->root, path::Join(guard->dir, ".vorlane-new-adr-draft"), adrDir);
  if (!prepared.ok()) {
    Error e = std::move(prepared).take_error();
    if (e.kind == ErrorKind::kRefused) return e;
    return Wrap("creating " + adrDir, std::move(e));
  }

  // Any ADR named for this slug, whatever its date, is the Draft already.
  const std::string pattern = "ADR-*-" + path::QuoteMeta(slug) + ".md";
  std::vector<std::string> found;
  for (std::string& p : project::WalkADRFilePaths(adrDir))
    if (path::Match(pattern, path::Base(p))) found.push_back(std::move(p));
  if (!found.empty()) {
    // Sorting makes the choice among several matches fixed: the lowest full path wins, and only
    // its base name is returned.
    std::sort(found.begin(), found.end());
    std::string name = path::Base(found.front());
    out << "skipped " << name << " (already exists)\n";
    return name;
  }

  const std::string date = documentDate();
  // The slug goes into the name as given, unlike `NewADR`, which slugs the title; the title here
  // is derived from the slug instead.
  std::string name = "ADR-" + date + "-" + std::string(slug) + ".md";
  Status written = WriteNewDocument(guard->root, path::Join(guard->dir, name),
                                    ADRDraftText(slugToTitle(slug), date));
  if (!written.ok()) {
    Error e = std::move(written).take_error();
    if (e.kind == ErrorKind::kRefused) return e;
    return Wrap("writing ADR draft", std::move(e));
  }
  out << "created " << name << "\n";
  return name;
}

// Returns "unknown" when the file cannot be read or no line holds the marker; when several lines
// hold it, the last one wins.
std::string parseADRMeta(const std::string& path) {
  Result<std::string> data = fs::ReadRegularFile(path);
  if (!data.ok()) return "unknown";
  static constexpr std::string_view kMarker = "| Status: ";
  std::string status = "unknown";
  std::string_view rest = *data;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // A line of 64 KiB or more, measured before a trailing CR is removed, ends the scan, keeping
    // any status found above it.
    if (line.size() >= kMaxLine) break;
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line end
    size_t at = line.find(kMarker);
    if (at == std::string_view::npos) continue;
    std::string_view value = line.substr(at + kMarker.size());
    // Trailing spaces, '>' and '|' are cut: "> Date: D | Status: Accepted |" gives "Accepted |",
    // then "Accepted". A value made only of those characters gives an empty status, not "unknown".
    size_t end = value.find_last_not_of(" >|");
    value = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
    status = text::TrimSpace(value);
  }
  return status;
}

void ListADRs(const std::string& adrDir, std::ostream& out) {
  std::vector<std::string> files = project::WalkADRFilePaths(adrDir);
  if (files.empty()) {
    out << "No ADRs found in " << adrDir << "\n";
    return;
  }
  // Files are sorted by full path, so names line up in date order only within one directory; each
  // name is padded to 60 columns before the status.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files)
    out << text::PadRight(path::Base(f), 60) << " " << parseADRMeta(f) << "\n";
}

}  // namespace vorlane::generators
