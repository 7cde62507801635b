/*
 * Parses a "<type>/<slug>" argument and, for governed types, checks that a roadmap in the wip
 * folders matches the normalized slug before running git checkout. Every outside action goes
 * through BranchNewDeps, so tests can supply their own; defaultBranchNewDeps wires in the real
 * config loader, folder resolvers, matchers, checkout and link recorder. On a block, the
 * explanation is printed to deps.out and an error is returned. The link is recorded only after a
 * successful checkout, and a failure there only prints a warning.
 */
#include "gitflow/branch_new.h"

#include <array>

#include "base/text.h"
#include "forge/runners.h"
#include "project/locators.h"
#include "validator/branch_links.h"

namespace vorlane::gitflow {

namespace {

constexpr std::array<std::string_view, 5> kBranchTypes = {"feat", "fix", "refactor", "chore",
                                                          "docs"};

}  // namespace

bool isGovernedBranchType(std::string_view type) {
  return type == "feat" || type == "fix" || type == "refactor";
}

Result<BranchSpec> parseBranchSpec(std::string_view arg) {
  // Only the first '/' splits, so "feat/a/b" gives type "feat" and slug "a/b"; an argument with no
  // '/' or a leading one is rejected.
  size_t slash = arg.find('/');
  if (slash == std::string_view::npos || slash == 0)
    return MakeError("invalid branch spec " + text::Quote(arg) +
                     " — expected <type>/<slug> with type in feat, fix, refactor, chore, docs");
  BranchSpec spec{std::string(arg.substr(0, slash)), std::string(arg.substr(slash + 1))};
  bool known = false;
  for (std::string_view t : kBranchTypes) known = known || spec.type == t;
  if (!known)
    return MakeError("invalid branch type " + text::Quote(spec.type) +
                     " — must be one of feat, fix, refactor, chore, docs");
  // A slug made only of blanks, as in "fix/  ", counts as missing.
  if (text::TrimSpace(spec.slug).empty())
    return MakeError("branch slug is required — expected <type>/<slug>, got " + text::Quote(arg));
  return spec;
}

Status runBranchNew(std::string_view arg, bool dryRun, const BranchNewDeps& deps) {
  std::ostream& out = *deps.out;
  VORLANE_TRY(spec, parseBranchSpec(arg));
  const std::string branch = spec.name();
  const bool governed = isGovernedBranchType(spec.type);
  // The config is loaded only for governed types; chore and docs never read it or look at the
  // roadmap folders.
  std::optional<config::ProjectConfig> cfg;
  if (governed) {
    VORLANE_TRY(loaded, deps.loadConfig());
    cfg = loaded;
    const std::vector<std::string> wip = deps.wipDirs(*cfg);
    const std::vector<std::string> done = deps.doneDirs(*cfg);
    const std::string slug = validator::NormalizeBranchSlug(spec.slug);
    validator::RoadmapSlugMatch match = deps.wipMatcher(slug, wip);
    if (!match.matched) {
      std::vector<std::string> done_matches;
      if (deps.doneMatcher) done_matches = deps.doneMatcher(slug, done);
      // When some roadmaps were seen but none matched, the message lists them; when none were seen
      // at all, a general orientation is shown instead. Either way, any matching done roadmaps are
      // passed in.
      std::string message =
          !match.seen.empty()
              ? validator::BranchNoMatchingRoadmapMessageForCreation(branch, match.seen,
                                                                     done_matches)
              : validator::BranchGovernanceOrientationForCreation(branch, done_matches, *cfg);
      // A dry run still fails when blocked, so its outcome matches a real run.
      if (dryRun) out << "[dry-run] would block: ";
      out << message << "\n";
      return MakeError("blocked: no matching roadmap in wip/ for " + text::Quote(branch));
    }
  }
  if (dryRun) {
    out << "[dry-run] would create branch " << text::Quote(branch) << " (git checkout -b " << branch
        << ")\n";
    return Status::Ok();
  }
  Status made = deps.checkout(branch);
  if (!made.ok()) return made;
  if (governed && deps.recordLink) {
    Status linked = deps.recordLink(branch, *cfg);
    if (!linked.ok())
      out << "vorlane branch new: branch created, but the branch↔roadmap link could not be "
             "recorded: "
          << linked.error().message << "\n";
  }
  return Status::Ok();
}

Status defaultGitCheckout(const std::string& branch) {
  return forge::RunGitOnTerminal({"checkout", "-b", branch});
}

BranchNewDeps defaultBranchNewDeps(std::ostream& out) {
  BranchNewDeps d;
  d.loadConfig = [] { return config::Load(); };
  d.wipDirs = [](const config::ProjectConfig& c) { return project::ResolveWIPDirs(c); };
  d.doneDirs = [](const config::ProjectConfig& c) { return project::ResolveDoneDirs(c); };
  d.wipMatcher = [](const std::string& slug, const std::vector<std::string>& dirs) {
    return validator::BranchSlugMatchesRoadmap(slug, dirs, {});
  };
  d.doneMatcher = [](const std::string& slug, const std::vector<std::string>& dirs) {
    return validator::MatchRoadmapsForBranchSlug(slug, dirs, {}).matches;
  };
  d.checkout = defaultGitCheckout;
  d.recordLink = [](const std::string& branch, const config::ProjectConfig& c) {
    return validator::RecordBranchLink(branch, c);
  };
  d.out = &out;
  return d;
}

}  // namespace vorlane::gitflow
