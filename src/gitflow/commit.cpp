/*
 * Guards `git commit` and drafts commit messages. runCommit reads and trims the current branch,
 * then refuses main and master outright. For feat, fix and refactor branches it loads the config,
 * asks the optional resolver which roadmap governs the branch, prints its warnings, and refuses
 * when none is found. Any other branch is committed with only a printed notice.
 * buildSuggestedMessage parses the staged name-status listing, guesses a commit type from the
 * paths, and returns a skeleton. defaultCommitDeps wires all of this to real git calls.
 */
#include "gitflow/commit.h"

#include <algorithm>

#include "base/text.h"
#include "forge/runners.h"
#include "gitflow/heuristic.h"
#include "project/locators.h"
#include "validator/branch_match.h"

namespace vorlane::gitflow {

namespace {

// An exact comparison on the trimmed name, so "Main" or "main2" are not protected.
bool isProtectedBranch(std::string_view b) { return b == "main" || b == "master"; }

}  // namespace

// The branch is read before the config is loaded, so refusing on main never loads the config.
Status runCommit(const std::string& message, const CommitDeps& deps) {
  std::ostream& out = *deps.out;
  Result<std::string> read = deps.currentBranch();
  // The wrapped error keeps its kind: a not-found branch read still tests as kNotFound.
  if (!read.ok())
    return Wrap("could not determine current branch (are you in a git repo?)",
                std::move(read).take_error());
  // Trimming removes git's trailing newline, so "main\n" is still recognised and blocked.
  const std::string branch = text::TrimSpace(*read);
  if (isProtectedBranch(branch)) {
    out << "vorlane commit: commit direto em " << text::Quote(branch)
        << " não é permitido. Use 'vorlane branch new <type>/<slug>' primeiro. Ver CLAUDE.md "
           "§1.\n";
    return MakeError("blocked: commit directly on " + text::Quote(branch) + " is not permitted");
  }
  // Non-governed branches include chore/ and docs/ ones and a detached "HEAD". They get a notice
  // and commit without any roadmap check.
  if (!validator::isGovernedBranch(branch)) {
    out << "vorlane commit: branch " << text::Quote(branch)
        << " does not follow feat/fix/refactor — committing without a roadmap check.\n";
  } else {
    VORLANE_TRY(cfg, deps.loadConfig());
    validator::BranchRoadmapResolution res;
    // With no resolver, res stays default-constructed, which counts as not found, so the governed
    // branch is refused.
    if (deps.resolveRoadmap) res = deps.resolveRoadmap(branch, cfg);
    // Warnings are printed whether or not a roadmap was found.
    for (const std::string& w : res.Warnings) out << "vorlane commit: " << w << "\n";
    if (res.Source == "written-link")
      out << "vorlane commit: branch " << text::Quote(branch) << " governed by the written link to "
          << text::Quote(res.Roadmap) << ".\n";
    if (!res.Found) {
      // When candidate roadmaps exist, the message lists them. Otherwise it falls back to the
      // general orientation text for the config.
      out << (!res.Available.empty()
                  ? validator::BranchNoMatchingRoadmapMessageForExisting(branch, res.Available)
                  : validator::BranchGovernanceOrientationForExisting(branch, cfg))
          << "\n";
      return MakeError("blocked: no matching roadmap in wip/, blocked/ or done/ for " +
                       text::Quote(branch));
    }
  }
  // The message goes through unchanged, blanks included.
  return deps.commit(message);
}

// Carriage returns are stripped first so CRLF output parses. Only the status is trimmed. The path
// is everything after the first TAB, so a rename keeps "old TAB new" as its path.
std::vector<StagedFile> parseStagedNameStatus(std::string_view text) {
  std::vector<StagedFile> files;
  for (std::string line : text::Split(text, "\n")) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (text::TrimSpace(line).empty()) continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // For example, " M \tdocs/a b.md" gives status "M" and path "docs/a b.md".
    files.push_back({text::TrimSpace(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return files;
}

// Only the base name is tested, so "tests/test_c.py" matches by its test_ prefix, whatever the
// directory.
bool isTestFile(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return base.ends_with("_test.go") || base.ends_with(".test.js") || base.ends_with("_test.py") ||
         (base.starts_with("test_") && base.ends_with(".py"));
}

// Order matters: the all-tests check runs before the all-docs check. An empty list would count as
// all tests, but buildSuggestedMessage rejects empty input before calling this.
std::string suggestedCommitType(const std::vector<StagedFile>& files) {
  auto all = [&](auto pred) { return std::all_of(files.begin(), files.end(), pred); };
  if (all([](const StagedFile& f) { return isTestFile(f.path); })) return "test";
  // A single non-doc path breaks this check. For example README.md with x_test.go fails both
  // all-checks and falls through to "fix".
  if (all([](const StagedFile& f) { return isDocPath(f.path); }))
    return "docs";
  // Only an added file under internal/commands/ counts. Modifying one there still yields "fix".
  for (const StagedFile& f : files)
    if (f.status == "A" && f.path.starts_with("internal/commands/")) return "feat";
  return "fix";
}

Result<std::string> buildSuggestedMessage(const CommitDeps& deps) {
  Result<std::string> staged = deps.stagedNameStatus();
  if (!staged.ok())
    return Wrap("could not read staged changes (are you in a git repo?)",
                std::move(staged).take_error());
  std::vector<StagedFile> files = parseStagedNameStatus(*staged);
  // An empty or whitespace-only listing leaves no entries and gives this error.
  if (files.empty()) return MakeError("nothing staged — `git add` files first");
  const std::string type = suggestedCommitType(files);
  std::string s = "# Sugestão heurística — NÃO é uma mensagem pronta, revise antes de usar.\n";
  s += "# Tipo sugerido: " + type + "\n\n";
  s += type + "(<escopo>): <descrição>\n\n";
  s += "## Arquivos staged\n";
  for (const StagedFile& f : files) s += f.status + "  " + f.path + "\n";
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The second command serves a branch with no commits yet. When both fail, the error of the first
// is returned. Output is returned untrimmed; runCommit trims it.
Result<std::string> defaultCurrentBranch() {
  forge::ExecResult first = forge::defaultGitExec({"rev-parse", "--abbrev-ref", "HEAD"});
  if (first.ok()) return first.out;
  forge::ExecResult second = forge::defaultGitExec({"symbolic-ref", "--short", "HEAD"});
  if (second.ok()) return second.out;
  return *first.error;
}

CommitDeps defaultCommitDeps(std::ostream& out) {
  CommitDeps d;
  d.loadConfig = [] { return config::Load(); };
  d.currentBranch = defaultCurrentBranch;
  // The roadmap is looked up across the wip, blocked and done directories resolved from the
  // config.
  d.resolveRoadmap = [](const std::string& branch, const config::ProjectConfig& cfg) {
    return validator::ResolveBranchRoadmapForExisting(branch, project::ResolveWIPDirs(cfg),
                                                      project::ResolveBlockedDirs(cfg),
                                                      project::ResolveDoneDirs(cfg), cfg);
  };
  d.commit = [](const std::string& message) {
    return forge::RunGitOnTerminal({"commit", "-m", message});
  };
  d.stagedNameStatus = []() -> Result<std::string> {
    forge::ExecResult r = forge::defaultGitExec({"diff", "--cached", "--name-status"});
    if (!r.ok()) return *r.error;
    return r.out;
  };
  d.out = &out;
  return d;
}

}  // namespace vorlane::gitflow
