/*
 * Decides whether a branch's work already reached origin/main by comparing file contents, and maps
 * each decision code to an action. evaluateBranchIntegration first finds the merge base. It then
 * lists the files the branch changed since that base, and diffs just those files between
 * origin/main and the branch. No changed files means no own work. No remaining difference means
 * the content is identical. A remaining difference that covers only some of the touched files, all
 * doc or config, is left for review. Anything else is pending work. A git failure stops the
 * evaluation with a code that actionFor maps to "keep".
 */
#include "gitflow/heuristic.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace vorlane::gitflow {

// Any code not listed here maps to "keep": no_merge_base, eval_error, pending_work, open_pr and
// unknown codes alike.
std::string actionFor(std::string_view code) {
  if (code == "no_own_work" || code == "content_identical" || code == "merged_pr") return "delete";
  if (code == "review_doc_config" || code == "closed_pr" || code == "merged_head_absent")
    return "review";
  return "keep";
}

std::vector<std::string> splitNonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  for (const std::string& l : text::Split(text, "\n")) {
    std::string t = text::TrimSpace(l);
    if (!t.empty()) lines.push_back(std::move(t));
  }
  return lines;
}

// The tests are case-sensitive prefix and suffix checks, so "Docs/x.go", "mydocs/x.go" and
// "README.MD" are not doc paths.
bool isDocPath(std::string_view path) {
  return path.starts_with("docs/") || path.starts_with("vault/") || path.ends_with(".md");
}

bool isDocOrConfigPath(std::string_view path) {
  static constexpr std::array<std::string_view, 5> kBaseNames = {
      ".gitignore", ".gitattributes", ".editorconfig", "vorlane.yaml", "LICENSE"};
  static constexpr std::array<std::string_view, 6> kSuffixes = {".yaml", ".yml", ".json",
                                                                ".toml", ".ini", ".cfg"};
  if (isDocPath(path)) return true;
  // File names are matched on the base name, while suffixes are matched on the whole path. So
  // "src/LICENSE" matches, but "LICENSE.txt" does not.
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (std::string_view b : kBaseNames)
    if (base == b) return true;
  for (std::string_view s : kSuffixes)
    if (path.ends_with(s)) return true;
  return false;
}

std::vector<std::string> splitNulPaths(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // Using <= lets the last piece run to the end of the text when no NUL follows it. Empty text
  // ends after one pass with nothing added.
  while (start <= text.size()) {
    size_t nul = text.find('\0', start);
    if (nul == std::string_view::npos) nul = text.size();
    // Skipping zero-length pieces drops the empty piece from doubled or trailing NULs.
    if (nul > start) out.emplace_back(text.substr(start, nul - start));
    start = nul + 1;
  }
  // A byte-order sort. For example "b\0a\0\0 c\0" gives " c", "a", "b", since a blank sorts before
  // letters.
  std::sort(out.begin(), out.end());
  return out;
}

BranchDecision evaluateBranchIntegration(const std::string& branch, const forge::GitExec& git) {
  const std::string base(kPruneBase);
  BranchDecision d;
  d.branch = branch;
  forge::ExecResult mb = git({"merge-base", base, branch});
  std::string merge_base = text::TrimSpace(mb.out);
  // A successful merge-base call with empty output is refused too.
  if (!mb.ok() || merge_base.empty()) {
    d.code = "no_merge_base";
    d.reason = "no merge-base with " + base + " — refusing (unrelated history or bad ref)";
    return d;
  }
  // The -z flag keeps names containing newlines or blanks intact, and rawOut leaves them
  // untrimmed.
  forge::ExecResult own = git({"diff", "--name-only", "-z", merge_base, branch});
  if (!own.ok()) {
    d.code = "eval_error";
    d.reason =
        "git diff --name-only -z " + merge_base + " " + branch + " failed: " + own.errorText();
    return d;
  }
  std::vector<std::string> touched = splitNulPaths(own.rawOut());
  if (touched.empty()) {
    d.code = "no_own_work";
    d.reason = "no own work relative to " + base + " — safe to delete";
    return d;
  }
  // The touched paths are file names, never patterns: a file named like
  // pathspec magic (":(attr:x)y", "*.c") must match itself alone, or it
  // would drop out of the comparison and its change go unseen.
  std::vector<std::string> args = {
      "--literal-pathspecs", "diff", "--name-only", "-z", base, branch, "--"};
  // The touched paths go after "--" so that git reads them as paths, never as revisions or
  // options.
  args.insert(args.end(), touched.begin(), touched.end());
  forge::ExecResult rest = git(args);
  if (!rest.ok()) {
    d.code = "eval_error";
    d.reason = "git diff --name-only -z " + base + " " + branch +
               " -- <touched> failed: " + rest.errorText();
    // The touched list is kept for the report, while pending stays empty because it was never
    // computed.
    d.touched = std::move(touched);
    return d;
  }
  std::vector<std::string> pending = splitNulPaths(rest.rawOut());
  d.touched = std::move(touched);
  if (pending.empty()) {
    d.code = "content_identical";
    d.reason =
        "squash-merged into " + base + " — content identical in touched files, safe to delete";
    return d;
  }
  const bool all_doc = std::all_of(pending.begin(), pending.end(),
                                   [](const std::string& p) { return isDocOrConfigPath(p); });
  // Review requires that fewer files differ than were touched. If every touched file still
  // differs, the result is pending work even when all are docs. For example touched {docs/a.md,
  // src/x.c} with pending {docs/a.md} gives review.
  if (pending.size() < d.touched.size() && all_doc) {
    d.code = "review_doc_config";
    d.reason = "only doc/config files diverge from " + base + " (" + text::Join(pending, ", ") +
               ") — probable housekeeping, confirm and delete manually";
  } else {
    d.code = "pending_work";
    d.reason = "pending work vs " + base + ": " + text::Join(pending, ", ");
  }
  d.pending = std::move(pending);
  return d;
}

}  // namespace vorlane::gitflow
