/*
 * Rule req_done_open_criteria: validateREQDoneOpenCriteria reads every REQ, keeps the Done ones
 * and counts their open acceptance criteria with countREQOpenCriteria. Each REQ with open criteria
 * is either exempted, when it was created before the cutoff, or reported. The base names of the
 * exempt REQs are then matched, through git, against the REQ folder of the `upstream` remote's
 * main, master or HEAD. reqDoneOpenCriteriaNotice turns the three counts and that upstream note
 * into one summary line. Every git call runs in the current folder, and a git failure only changes
 * the note.
 */
#include "validator/rules_done_criteria.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "config/readers.h"
#include "project/docreaders.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "roadmapdoc/acceptance.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/lines.h"
#include "validator/checks.h"
#include "validator/git_exec.h"
#include "validator/inspect.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kRule = "req_done_open_criteria";

/// A level-two acceptance heading, English or Portuguese, any letter case.
const re2::RE2& acceptanceHeadingRe() {
  static const re2::RE2 re(R"((?i)^## (?:Acceptance Criteria|Crit[eé]rios de [Aa]ceite))");
  return re;
}

// Drops every trailing line feed, so "main\n\n" becomes "main". A carriage return before a line
// feed is kept.
std::string trimTrailingNewlines(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

/// The information for a resolved upstream ref.
UpstreamInfo inheritedFrom(const std::set<std::string>& exempt, const std::string& ref,
                           const std::string& shown) {
  // Each name of `exempt` adds one when the ref's REQ folder holds a file of that base name;
  // upstream names that are not exempt add nothing. With exempt {a.md, b.md} and upstream {a.md,
  // c.md}, count is 1 and the text reads "(1 inherited from upstream/main)".
  std::set<std::string> upstream = upstreamReqBasenames(ref);
  UpstreamInfo info;
  for (const std::string& name : exempt) info.count += upstream.count(name);
  info.text = fmt::format("({} inherited from {})", info.count, shown);
  return info;
}

}  // namespace

// The exemption test and the notice both read the cutoff from here, so they cannot disagree.
project::Date reqDoneCriteriaCutoffDate() { return project::Date{2026, 10, 4}; }

int64_t countREQOpenCriteria(std::string_view text) {
  const roadmapdoc::Lines lines = roadmapdoc::SplitRoadmapLines(text);
  const roadmapdoc::LineMask fence = roadmapdoc::scanFences(lines).mask;
  const int n = static_cast<int>(lines.size());
  int heading = -1;
  // The heading pattern begins with "## " (no letters, so in any case).
  for (int i = 0; i < n && heading < 0; ++i)
    if (!fence[i] && lines[i].compare(0, 3, "## ") == 0 &&
        re2::RE2::PartialMatch(lines[i], acceptanceHeadingRe()))
      heading = i;
  // Without an acceptance heading the count is zero, whatever boxes the text holds elsewhere.
  if (heading < 0) return 0;
  // The section runs to the next "## " line outside a fence, or to the end of the text. A "## "
  // line inside a fence does not end it.
  int end = heading + 1;
  while (end < n && (fence[end] || lines[end].compare(0, 3, "## ") != 0)) ++end;

  // The section read as an ML's acceptance block behind a synthetic header.
  roadmapdoc::Lines section{"**Acceptance criteria:**"};
  // The mask starts with one false entry for the synthetic header, which keeps mask and lines
  // aligned index for index.
  roadmapdoc::LineMask sectionMask{false};
  for (int i = heading + 1; i < end; ++i) {
    section.push_back(lines[i]);
    sectionMask.push_back(fence[i]);
  }
  roadmapdoc::MLBlock block;
  // The block covers the whole synthetic section, header at index 0. For example, a heading
  // followed by "- [ ] a" and "- [x] b" gives a three-line section and Unmet 1.
  block.Start = 0;
  block.End = static_cast<int>(section.size());
  return roadmapdoc::AcceptanceEvaluateFull(section, sectionMask, block).Unmet;
}

bool reqDoneOpenCriteriaExempt(std::string_view text, std::string_view path) {
  std::optional<project::Date> created = project::reqCreationDate(text, path);
  // An unknown creation date never exempts.
  return created.has_value() && *created < reqDoneCriteriaCutoffDate();
}

Result<std::string> upstreamGitConfigGet(const std::string& key) {
  // A failed git call, such as one for an unset key, is passed on as an error.
  // upstreamInheritedInfo treats that error the same as an empty value.
  auto out = gitOutput(".", {"config", key});
  if (!out.ok()) return std::move(out).take_error();
  return trimTrailingNewlines(std::move(*out));
}

bool upstreamRefExistsAsCommit(const std::string& ref) {
  // "^{commit}" requires the ref to resolve to a commit. Only whether the call succeeds is used.
  return gitOutput(".", {"rev-parse", "--verify", "--quiet", ref + "^{commit}"}).ok();
}

std::string upstreamSymrefShort(const std::string& ref) {
  auto out = gitOutput(".", {"symbolic-ref", "--short", ref});
  if (out.ok()) {
    std::string name = trimTrailingNewlines(std::move(*out));
    if (!name.empty()) return name;
  }
  // For example, "refs/remotes/upstream/HEAD" falls back to "upstream/HEAD".
  return text::TrimPrefix(ref, "refs/remotes/");
}

bool shortRefSafe(std::string_view name) {
  // A name beginning with "-" is refused, and so is any byte outside ASCII letters, digits, ".",
  // "_", "/" and "-". For example, "upstream/ção" fails.
  if (name.empty() || name[0] == '-') return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '/' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::set<std::string> upstreamReqBasenames(const std::string& ref) {
  std::string dir = "docs/req";
  // The REQ folder comes from the vorlane.yaml stored at `ref`, not from the local configuration.
  // A missing file or an empty req_dir keeps "docs/req".
  if (auto cfgText = gitOutput(".", {"show", ref + ":vorlane.yaml"}); cfgText.ok()) {
    std::string configured = config::ParseDirsFromContent(*cfgText).REQDir;
    if (!configured.empty()) dir = configured;
  }
  std::set<std::string> names;
  // The folder comes from the other repository's configuration: it is
  // passed after "--" and read as a literal path, never as an option or a
  // pattern.
  auto listing =
      gitOutput(".", {"--literal-pathspecs", "ls-tree", "-r", "-z", "--name-only", ref, "--", dir});
  // A failed listing gives no names, so no exempt REQ counts as inherited.
  if (!listing.ok()) return names;
  // With -z the paths are split on NUL bytes, so a path holding a line feed stays one entry. Only
  // base names of ".md" files are kept, so one name in two subfolders counts once.
  for (const std::string& p : text::Split(*listing, std::string_view("\0", 1)))
    if (!p.empty() && path::Ext(p) == ".md") names.insert(path::Base(p));
  return names;
}

UpstreamInfo upstreamInheritedInfo(const std::set<std::string>& exempt) {
  auto upstreamURL = upstreamGitConfigGet("remote.upstream.url");
  // Without an upstream remote, or with an empty URL, the text is empty and the notice gets
  // nothing appended.
  if (!upstreamURL.ok() || upstreamURL->empty()) return {};
  auto originURL = upstreamGitConfigGet("remote.origin.url");
  // An upstream with the same URL as origin is treated as no upstream. A failed origin lookup does
  // not stop the search.
  if (originURL.ok() && *originURL == *upstreamURL) return {};
  // main is tried before master. The first one that resolves to a commit is used and shown as
  // "upstream/<branch>".
  for (const char* branch : {"main", "master"}) {
    std::string ref = std::string("refs/remotes/upstream/") + branch;
    if (upstreamRefExistsAsCommit(ref))
      return inheritedFrom(exempt, ref, std::string("upstream/") + branch);
  }
  const std::string head = "refs/remotes/upstream/HEAD";
  if (upstreamRefExistsAsCommit(head)) {
    std::string shortName = upstreamSymrefShort(head);
    // HEAD is listed at its own ref but shown by the short name it points to. A short name that
    // fails shortRefSafe falls through to the unresolvable note.
    if (shortRefSafe(shortName)) return inheritedFrom(exempt, head, shortName);
  }
  return UpstreamInfo{"(upstream tried main, master: ref unresolvable)", 0};
}

Result<ReqDoneCriteriaResult> validateREQDoneOpenCriteria(const config::ProjectConfig& cfg) {
  // A locator failure ends the rule with an error. A REQ that docTextForRule gives no text for is
  // skipped.
  auto docs = project::resolveREQDocs(cfg);
  if (!docs.ok()) return std::move(docs).take_error();
  ReqDoneCriteriaResult result;
  std::set<std::string> exempt;
  for (const project::Doc& doc : **docs) {
    const std::string& file = doc.path;
    const std::string* text = docTextForRule(kRule, doc, result.findings);
    // Only REQs whose status is Done are scanned. A Done REQ with no open criteria is scanned but
    // counted as neither exempt nor enforced.
    if (!text || !project::reqStatusIsDone(*text)) continue;
    ++result.scanned;
    if (countREQOpenCriteria(*text) == 0) continue;
    if (reqDoneOpenCriteriaExempt(*text, file)) {
      // The set holds base names. Two exempt REQs of one name in different folders therefore raise
      // result.exempt by two but add only one name to the upstream comparison.
      exempt.insert(path::Base(file));
      ++result.exempt;
      continue;
    }
    result.findings.push_back(fmt::format(
        "REQ {} has Status: Done but contains open acceptance criteria (- [ ] without Caducou:); "
        "mark as met or add a Caducou: justification (req_done_open_criteria, D4 ADR-2026-10-04)",
        text::Quote(path::Base(file))));
    ++result.enforced;
  }
  // The upstream lookup runs even when nothing was exempt, and its count is then zero.
  result.upstreamInfo = upstreamInheritedInfo(exempt).text;
  return result;
}

std::string reqDoneOpenCriteriaNotice(int64_t exempt, int64_t enforced, int64_t scanned,
                                      std::string_view upstreamInfo) {
  // For example, counts 3, 2 and 9 with "(2 inherited from upstream/main)" give "3 Done REQ(s) …
  // cutoff <date> (2 inherited from upstream/main), 2 enforced, 9 Done REQ(s) scanned (…)".
  std::string first =
      fmt::format("{} Done REQ(s) with open criteria exempt as created before cutoff {}", exempt,
                  reqDoneCriteriaCutoffDate().String());
  // An empty upstream text adds no space, so the cutoff date is followed directly by the comma.
  if (!upstreamInfo.empty()) first += " " + std::string(upstreamInfo);
  return fmt::format(
      "req_done_open_criteria: {}, {} enforced, {} Done REQ(s) scanned (cutoff declared in "
      "internal/validator/validator_req_done_criteria)",
      first, enforced, scanned);
}

}  // namespace vorlane::validator
