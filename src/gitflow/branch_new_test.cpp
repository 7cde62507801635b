/*
 * Tests of the `branch new` command: how parseBranchSpec accepts or rejects its argument, and how
 * runBranchNew drives its collaborators. Every collaborator is a recording fake that appends a tag
 * to one shared log and returns a preset value. Each test therefore checks both the outcome and
 * the exact order of calls: config load, wip match, done match, checkout, link. The feat, fix and
 * refactor types consult the roadmap matchers first. The chore and docs types go straight to
 * checkout. Dry runs print what would happen and stop before any checkout.
 */
#include "gitflow/branch_new.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlane::gitflow {
namespace {

// The type must be one of the five listed, matched exactly, so "Feat" fails. A missing slash or an
// empty type gives the general spec error. An empty or whitespace-only slug gives the slug error,
// with the tab shown escaped inside the quoted argument.
TEST(BranchNew, ParseSpec) {
  struct Case {
    const char* arg;
    const char* error;  // "" when it parses
  };
  for (const Case& c : std::vector<Case>{
           {"feat",
            "invalid branch spec \"feat\" — expected <type>/<slug> with type in feat, fix, "
            "refactor, chore, docs"},
           {"/x",
            "invalid branch spec \"/x\" — expected <type>/<slug> with type in feat, fix, "
            "refactor, chore, docs"},
           {"feat/", "branch slug is required — expected <type>/<slug>, got \"feat/\""},
           {"feat/  \t", "branch slug is required — expected <type>/<slug>, got \"feat/  \\t\""},
           {"Feat/x",
            "invalid branch type \"Feat\" — must be one of feat, fix, refactor, chore, docs"},
           {"feat/a/b", ""},
           {"docs/ x ", ""},
       }) {
    Result<BranchSpec> r = parseBranchSpec(c.arg);
    // An empty expected error means the spec must parse, so one table covers both accepted and
    // rejected specs.
    EXPECT_EQ(r.ok() ? "" : r.error().message, c.error) << c.arg;
  }
  // Only the first slash separates type from slug, so later slashes stay inside the slug.
  Result<BranchSpec> nested = parseBranchSpec("feat/a/b");
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(nested->type, "feat");
  EXPECT_EQ(nested->slug, "a/b");
  // The slug is not trimmed: the surrounding blanks survive.
  EXPECT_EQ(parseBranchSpec("docs/ x ")->slug, " x ");
}

// Collaborators that record what was asked of them.
struct Fakes {
  // Captures everything runBranchNew prints, so tests can compare it exactly.
  std::ostringstream out;
  // Whether the wip matcher reports a match. Governed types stop unless this or the done matcher
  // finds one.
  bool matched = false;
  // Roadmap file names the wip matcher reports as found. They feed the no-match message.
  std::vector<std::string> seen;
  // Done roadmaps the done matcher returns; a non-empty list changes the blocking orientation
  // text.
  std::vector<std::string> done;
  // The call order, one tag per collaborator call, including the slug and first directory passed
  // to the matchers.
  std::vector<std::string> log;
  // Both statuses start default-constructed, which these tests treat as success.
  Status checkoutStatus;
  Status linkStatus;

  // The lambdas capture this, so the Fakes must outlive the returned deps and must not be moved
  // while they are in use.
  BranchNewDeps Deps() {
    BranchNewDeps d;
    d.loadConfig = [this]() -> Result<config::ProjectConfig> {
      log.push_back("load");
      return config::DefaultConfig();
    };
    d.wipDirs = [](const config::ProjectConfig&) { return std::vector<std::string>{"W"}; };
    d.doneDirs = [](const config::ProjectConfig&) { return std::vector<std::string>{"D"}; };
    // Reads dirs[0], which holds only because wipDirs always returns the single entry "W".
    d.wipMatcher = [this](const std::string& slug, const std::vector<std::string>& dirs) {
      log.push_back("wip " + slug + " " + dirs[0]);
      return validator::RoadmapSlugMatch{matched, seen};
    };
    d.doneMatcher = [this](const std::string& slug, const std::vector<std::string>& dirs) {
      log.push_back("done " + slug + " " + dirs[0]);
      return done;
    };
    d.checkout = [this](const std::string& b) {
      log.push_back("checkout " + b);
      return checkoutStatus;
    };
    d.recordLink = [this](const std::string& b, const config::ProjectConfig&) {
      log.push_back("link " + b);
      return linkStatus;
    };
    d.out = &out;
    return d;
  }
};

// A governed branch with no wip match is refused, both when run for real and in a dry run.
TEST(BranchNew, GovernedTypeWithoutMatchIsBlocked) {
  {
    Fakes f;
    // Deliberately unsorted: the message lists the first three in sorted order, then counts the
    // rest as "e mais 1".
    f.seen = {"ROADMAP-d.md", "ROADMAP-a.md", "ROADMAP-c.md", "ROADMAP-b.md"};
    Status s = runBranchNew("feat/Auth_Login", false, f.Deps());
    EXPECT_EQ(s.error().message, "blocked: no matching roadmap in wip/ for \"feat/Auth_Login\"");
    EXPECT_EQ(f.out.str(),
              "branch \"feat/Auth_Login\" has no matching roadmap in wip/ (found: ROADMAP-a.md, "
              "ROADMAP-b.md, ROADMAP-c.md, e mais 1) — include the branch slug in the roadmap "
              "filename or set VORLANE_BRANCH explicitly in CI\n");
    // The slug is normalised before matching ("Auth_Login" becomes "auth-login"). The done matcher
    // is consulted only after the wip miss, and checkout never runs.
    EXPECT_EQ(f.log, (std::vector<std::string>{"load", "wip auth-login W", "done auth-login D"}));
  }
  {
    Fakes f;
    // A done roadmap is found, so the block message is expected to come from the creation
    // orientation and to name that roadmap.
    f.done = {"ROADMAP-login.md"};
    Status s = runBranchNew("fix/login", true, f.Deps());
    // A dry run still reports the block as a failure.
    EXPECT_FALSE(s.ok());
    const std::string want = "[dry-run] would block: " +
                             validator::BranchGovernanceOrientationForCreation(
                                 "fix/login", f.done, config::DefaultConfig()) +
                             "\n";
    EXPECT_EQ(f.out.str(), want);
    EXPECT_NE(want.find("ROADMAP-login.md"), std::string::npos);
  }
}

// Successful creation. Every governed case sets matched, so the done matcher never runs.
TEST(BranchNew, CreatesAndLinks) {
  struct Case {
    const char* arg;
    bool dryRun;
    bool linkFails;
    std::vector<std::string> log;
    std::string out;
  };
  // "feat/a/b" matches as "a-b" yet is checked out under its full name. The dry run stops after
  // the wip match. A failed link only prints a warning. The housekeeping types touch no config, no
  // matcher and no link.
  for (const Case& c : std::vector<Case>{
           {"feat/a/b",
            false,
            false,
            {"load", "wip a-b W", "checkout feat/a/b", "link feat/a/b"},
            ""},
           {"feat/x",
            true,
            false,
            {"load", "wip x W"},
            "[dry-run] would create branch \"feat/x\" (git checkout -b feat/x)\n"},
           {"refactor/x",
            false,
            true,
            {"load", "wip x W", "checkout refactor/x", "link refactor/x"},
            "vorlane branch new: branch created, but the branch↔roadmap link could not be "
            "recorded: disk full\n"},
           // Housekeeping types load nothing and record nothing.
           {"chore/tidy", false, false, {"checkout chore/tidy"}, ""},
           {"docs/x",
            true,
            false,
            {},
            "[dry-run] would create branch \"docs/x\" (git checkout -b docs/x)\n"},
       }) {
    Fakes f;
    f.matched = true;
    // The link fails after checkout has succeeded. The run still returns ok and only prints the
    // warning.
    if (c.linkFails) f.linkStatus = MakeError("disk full");
    Status s = runBranchNew(c.arg, c.dryRun, f.Deps());
    EXPECT_TRUE(s.ok()) << c.arg;
    EXPECT_EQ(f.log, c.log) << c.arg;
    EXPECT_EQ(f.out.str(), c.out) << c.arg;
  }
}

// A checkout failure is returned as is, with git's exit status 128 kept. The link is never
// attempted and nothing is printed.
TEST(BranchNew, CheckoutFailureIsTheResult) {
  Fakes f;
  f.matched = true;
  f.checkoutStatus = ExitError(128);
  Status s = runBranchNew("feat/x", false, f.Deps());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().exit_status, 128);
  EXPECT_EQ(f.log, (std::vector<std::string>{"load", "wip x W", "checkout feat/x"}));
  EXPECT_EQ(f.out.str(), "");
}

}  // namespace
}  // namespace vorlane::gitflow
