// `release tag` end to end: a real repository with a local bare origin and
// a fake gh standing in for GitHub's API. Each precondition refuses at its
// step before anything is created; a run that passes them all posts the tag
// object and then its ref, with the exact payloads.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "gitflow_fixture.h"

namespace vorlane::testing {
namespace {

// Runs `release tag` against a real repository whose origin is a local bare repository, with
// FakeForge logging the gh commands of a run and their stdin and replying with answers registered
// per command. Release builds a project whose version files and changelog agree at 1.4.0 and
// pushes it, so the preconditions pass unless a case breaks one. ForgeAnswers then registers the
// four replies a full run reads. The success test checks stdout, the order of the gh calls and the
// exact JSON of both writes; the refusal table checks that each broken precondition stops the run
// before any POST. kTagObject is the id the tag-object reply hands back, and the ref payload must
// carry it.
const std::string kTagObject = "1111111111111111111111111111111111111111";

// A releasable project at version 1.4.0 on main, pushed to a bare origin,
// and the forge's answers for it (added after any answer a case sets).
struct Release {
  TempProject p;
  std::string bare;
  std::string tip;
  FakeForge fakes{p};

  // Only the yaml can vary at construction; every other file is fixed, so each version check finds
  // 1.4.0 unless a case changes it afterwards.
  explicit Release(const std::string& yaml = "forge: github\n") {
    p.GitInit();
    p.Write("vorlane.yaml", yaml);
    p.Write("internal/version/version.cpp",
            "namespace version {\nconst char* const Version = \"1.4.0\";\n}\n");
    p.Write("npm/package.json", "{\"name\": \"vorlane\", \"version\": \"1.4.0\"}\n");
    p.Write("pypi/pyproject.toml",
            "[build-system]\nrequires = []\n\n[project]\nname = \"vorlane\"\nversion = "
            "\"1.4.0\"\n");
    // Two sections, so the tag message must stop at the next "## [" heading; the <, > and & in the
    // entry come back escaped in the JSON payload.
    p.Write("CHANGELOG.md",
            "# Changelog\n\n## [1.4.0] - 2026-01-15\n\n- Added <x> & more\n\n## [1.3.0] - "
            "2025-12-01\n\n- Old\n");
    p.CommitAll("release 1.4.0");
    bare = p.root() + "/origin.git";
    p.Exec({"git", "init", "-q", "--bare", "-b", "main", bare});
    p.Git({"remote", "add", "origin", bare});
    // The tip is read only after the push, so local main, origin/main and tip start out equal.
    p.Git({"push", "-q", "-u", "origin", "main"});
    tip = Head();
  }
  std::string Head() const {
    std::string h = p.Git({"rev-parse", "HEAD"});
    // rev-parse prints the id followed by a newline, which substr drops so the id compares equal
    // to ids inside expected strings.
    return h.substr(0, h.size() - 1);
  }
  // Called after a case's before step, so a case's own answer for the same command is registered
  // first, and the refusal and write-failure tests expect that earlier answer to be the one used.
  // The commit reply returns tip, so the forge agrees with origin/main.
  void ForgeAnswers() {
    fakes.Answer("gh api repos/{owner}/{repo}", "{\"default_branch\":\"main\"}");
    fakes.Answer("gh api repos/{owner}/{repo}/commits/main", "{\"sha\":\"" + tip + "\"}");
    fakes.Answer("gh api repos/{owner}/{repo}/git/tags --method POST --input -",
                 "{\"sha\":\"" + kTagObject + "\"}");
    fakes.Answer("gh api repos/{owner}/{repo}/git/refs --method POST --input -",
                 "{\"ref\":\"refs/tags/v1.4.0\"}");
  }
  // Commits a change to `rel` and pushes it: the new tip.
  void Change(const std::string& rel, const std::string& content) {
    p.Write(rel, content);
    p.CommitAll("change " + rel);
    // Pushing keeps origin/main equal to local main, so the clean-tree and up-to-date checks still
    // pass and the run reaches the check the change is meant to break.
    p.Git({"push", "-q", "origin", "main"});
    tip = Head();
  }
};

TEST(ReleaseCommand, PublishesTheTagObjectThenItsRef) {
  Release r;
  r.ForgeAnswers();
  // The version is given with surrounding spaces and a capital V, yet the output and both payloads
  // use v1.4.0, so the argument is trimmed and its prefix normalised.
  RunResult run = r.p.Run({"release", "tag", " V1.4.0 "}, WithFakes(r.fakes));
  EXPECT_EQ(run.out, "Tag published: v1.4.0\n  tag object: " + kTagObject +
                         "\n  commit:     " + r.tip + "\n\nrelease tag complete.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // One log line per gh call in call order: both reads come before both writes, and the tag object
  // is posted before its ref.
  EXPECT_EQ(r.fakes.Log(),
            "gh api repos/{owner}/{repo}\n"
            "gh api repos/{owner}/{repo}/commits/main\n"
            "gh api repos/{owner}/{repo}/git/tags --method POST --input -\n"
            "gh api repos/{owner}/{repo}/git/refs --method POST --input -\n");
  // Input(3) is the stdin of the third logged call, the tag-object POST. The tagger date comes
  // from the clock, so the pattern captures it and it is spliced into the exact comparison below.
  const std::string object = r.fakes.Input(3);
  std::smatch date;
  ASSERT_TRUE(std::regex_search(object, date,
                                std::regex(R"re("date":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")re")))
      << object;
  // The message is only the 1.4.0 section of CHANGELOG.md, ending in a single newline before the
  // older section; object is the pushed tip and the tagger name comes from the fixture's git
  // identity.
  EXPECT_EQ(object,
            "{\"tag\":\"v1.4.0\",\"message\":\"## [1.4.0] - 2026-01-15\\n\\n- Added "
            "\\u003cx\\u003e \\u0026 more\\n\",\"object\":\"" +
                r.tip +
                "\",\"type\":\"commit\",\"tagger\":{\"name\":\"Dev\",\"email\":\"dev@"
                "example.com\",\"date\":\"" +
                date[1].str() + "\"}}");
  // The ref payload carries the id from the tag-object reply, not the commit, so the ref names the
  // tag object.
  EXPECT_EQ(r.fakes.Input(4), "{\"ref\":\"refs/tags/v1.4.0\",\"sha\":\"" + kTagObject + "\"}");
  // Nothing is created locally.
  EXPECT_EQ(r.p.Git({"tag"}), "");
}

TEST(ReleaseCommand, RefusalsPerStep) {
  const std::string refuse = "Error: vorlane release tag refuses to run: ";
  struct Case {
    const char* name;
    std::string yaml;
    // Runs on the fresh Release before the forge answers are added; null when the yaml or env
    // alone breaks the precondition.
    std::function<void(Release&)> before;
    std::vector<std::pair<std::string, std::string>> env;
    std::string err;  // %TIP% stands for the tip; a trailing "*" compares a prefix
  };
  // Each case breaks one precondition and leaves everything else as Release set it, so the
  // expected error names that step alone.
  const std::vector<Case> cases = {
      {"a dirty tree",
       "forge: github\n",
       [](Release& r) { r.p.Write("junk.txt", "j\n"); },
       {},
       refuse + "working tree is not clean.\n?? junk.txt\nCommit your changes (vorlane commit) "
                "before tagging a release.\n"},
      {"origin cannot be fetched", "forge: github\n",
       [](Release& r) {
         // An address the run cannot reach once Offline() is added to its environment; git's error
         // text varies, so only the prefix is compared.
         r.p.Git({"remote", "set-url", "origin", "git@github.com:a/b.git"});
       },
       Offline(), refuse + "could not fetch origin (*"},
      {"the local default branch ahead of origin",
       "forge: github\n",
       [](Release& r) {
         // An empty commit puts local main one ahead of origin/main; %HEAD% is filled in after
         // this step, so it is the new commit while %TIP% stays the pushed one.
         r.p.Git({"commit", "-q", "--allow-empty", "-m", "local"});
       },
       {},
       refuse + "local \"main\" is not up to date with origin/main (local %HEAD%, remote %TIP%). "
                "Run: git pull\n"},
      {"the tag exists locally",
       "forge: github\n",
       [](Release& r) {
         r.p.Git({"tag", "v1.4.0"});
       },
       {},
       refuse + "tag \"v1.4.0\" already exists locally. Delete it first (git tag -d v1.4.0) or "
                "choose a different version.\n"},
      {"the tag exists on origin",
       "forge: github\n",
       [](Release& r) {
         // Tagged elsewhere, on a commit this clone never fetches (a fetch
         // brings in the tags of the history it fetches).
         const std::string other = r.p.root() + "/other";
         r.p.Exec({"git", "clone", "-q", r.bare, other});
         r.p.Exec({"git", "-C", other, "-c", "user.name=O", "-c", "user.email=o@example.com",
                   "commit", "-q", "--allow-empty", "-m", "elsewhere"});
         r.p.Exec({"git", "-C", other, "tag", "v1.4.0"});
         // Only the tag is pushed, not that clone's main, so origin/main and this case's tip are
         // unchanged and the tag is visible only on origin.
         r.p.Exec({"git", "-C", other, "push", "-q", "origin", "v1.4.0"});
       },
       {},
       refuse + "tag \"v1.4.0\" already exists on origin. Choose a different version.\n"},
      {"another forge",
       "forge: gitlab\n",
       nullptr,
       {},
       "Error: vorlane release tag currently only supports GitHub (resolved forge: \"gitlab\"). "
       "Publishing tag v1.4.0 on this forge is not implemented yet — commit to tag: %TIP%. Create "
       "v1.4.0 through your forge's web UI, or open an issue requesting support for this forge.\n"},
      {"no client",
       "forge: github\n",
       nullptr,
       {{"VORLANE_DISABLE_EXTERNAL_COMMANDS", "1"}},
       "Error: vorlane release tag requires the GitHub CLI (gh) to publish the tag. No forge CLI "
       "is "
       "available for this repository — install and authenticate gh, or push the tag manually: "
       "git tag -a v1.4.0 -m \"<CHANGELOG.md section>\" %TIP% && git push origin v1.4.0\n"},
      {"the repository unreadable",
       "forge: github\n",
       [](Release& r) {
         // Exit status 1 with that stderr; the expected error passes gh's stderr through after
         // naming the step.
         r.fakes.Answer("gh api repos/{owner}/{repo}", "", 1, "HTTP 401: Bad credentials\n");
       },
       {},
       "Error: vorlane release tag: gh api failed resolving the repository's default branch from "
       "the forge: HTTP 401: Bad credentials\n"},
      {"no default branch in the reply",
       "forge: github\n",
       [](Release& r) {
         // An empty default_branch counts as unparsable, and the whole reply is quoted in the
         // error.
         r.fakes.Answer("gh api repos/{owner}/{repo}", "{\"default_branch\":\"\"}");
       },
       {},
       "Error: vorlane release tag: could not parse default_branch from the forge's repository "
       "response: {\"default_branch\":\"\"}\n"},
      {"the forge's tip differs from origin/main",
       "forge: github\n",
       [](Release& r) {
         // A well-formed id that differs from tip, so the forge's main and the local origin/main
         // disagree.
         r.fakes.Answer("gh api repos/{owner}/{repo}/commits/main",
                        "{\"sha\":\"2222222222222222222222222222222222222222\"}");
       },
       {},
       refuse + "local origin/main (%TIP%) diverges from the forge's main tip "
                "(2222222222222222222222222222222222222222). A local ref can be stale or forged — "
                "investigate before retrying: git fetch origin --prune\n"},
      {"a commit id that is no object id",
       "forge: github\n",
       [](Release& r) {
         // A value that is no object id, here shaped like a command-line option, is refused when
         // the reply is parsed, before any comparison with origin/main.
         r.fakes.Answer("gh api repos/{owner}/{repo}/commits/main", "{\"sha\":\"--output=x\"}");
       },
       {},
       "Error: vorlane release tag: could not parse the forge's commit response for main: "
       "{\"sha\":\"--output=x\"}\n"},
      {"the version constant differs",
       "forge: github\n",
       [](Release& r) {
         // The rewritten file still holds a quoted Version value, now with a suffix, and that
         // value is what gets compared with 1.4.0.
         r.Change("internal/version/version.cpp", "const char* Version = \"1.4.0-rc1\";\n");
       },
       {},
       refuse + "internal/version/version.cpp has version \"1.4.0-rc1\", expected \"1.4.0\". "
                "Update it to match before tagging.\n"},
      {"a version that is a number",
       "forge: github\n",
       [](Release& r) { r.Change("npm/package.json", "{\"version\": 1.4}\n"); },
       {},
       refuse + "could not parse npm/package.json: *"},
      {"no version field",
       "forge: github\n",
       [](Release& r) { r.Change("npm/package.json", "{\"version\": \"\"}\n"); },
       {},
       refuse + "npm/package.json has no \"version\" field\n"},
      {"the first version line counts, whatever its table",
       "forge: github\n",
       [](Release& r) {
         // The version line under [tool.x] comes first and is the one read, so 9 is compared, not
         // the [project] value.
         r.Change("pypi/pyproject.toml",
                  "[tool.x]\nversion = \"9\"\n[project]\nversion = \"1.4.0\"\n");
       },
       {},
       refuse + "pypi/pyproject.toml has version \"9\", expected \"1.4.0\". Update it to match "
                "before tagging.\n"},
      {"a version file missing at the commit",
       "forge: github\n",
       [](Release& r) {
         r.p.Git({"rm", "-q", "pypi/pyproject.toml"});
         // The staged removal is committed by Change, so the file is gone at the tip; the error
         // carries git's message for reading that path at that commit.
         r.Change("x.txt", "x\n");
       },
       {},
       refuse + "could not read pypi/pyproject.toml at commit %TIP%: fatal: path "
                "'pypi/pyproject.toml' does not exist in '%TIP%'\n"},
      {"no changelog section",
       "forge: github\n",
       [](Release& r) { r.Change("CHANGELOG.md", "## [1.3.0]\n"); },
       {},
       refuse + "version \"1.4.0\" not found in CHANGELOG.md. Add a \"## [1.4.0] - YYYY-MM-DD\" "
                "section to CHANGELOG.md before tagging.\n"},
      {"no identity",
       "forge: github\n",
       [](Release& r) {
         // With user.email removed from the repository's config, the run refuses before posting
         // anything.
         r.p.Git({"config", "--unset", "user.email"});
       },
       {},
       refuse + "git config user.name and user.email must be set to create an annotated tag (git "
                "config user.name \"Your Name\" && git config user.email you@example.com).\n"},
  };
  // Each case gets a fresh project and origin, so no case sees another's changes.
  for (const Case& c : cases) {
    Release r(c.yaml);
    if (c.before) c.before(r);
    r.ForgeAnswers();
    RunResult run = r.p.Run({"release", "tag", "1.4.0"}, WithFakes(r.fakes, c.env));
    std::string want = c.err;
    // Placeholders are filled from this case's repository after its steps ran, and each is
    // replaced at every occurrence in the message.
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"%TIP%", r.tip}, {"%HEAD%", r.Head()}})
      for (size_t at; (at = want.find(key)) != std::string::npos;)
        want.replace(at, key.size(), value);
    // A trailing * marks a message that ends in text from git or a parser, so only the part before
    // it must match.
    if (want.ends_with("*"))
      EXPECT_TRUE(run.err.starts_with(want.substr(0, want.size() - 1))) << c.name << "\n"
                                                                        << run.err;
    else
      EXPECT_EQ(run.err, want) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    // No POST in the gh log means neither the tag object nor its ref was created on the forge.
    EXPECT_EQ(r.fakes.Log().find("POST"), std::string::npos) << c.name;
  }
}

// A failure of either write names it; a tag object without its ref stays.
TEST(ReleaseCommand, ForgeWriteFailures) {
  // One iteration fails each write; in the refs iteration the tag-object POST has already gone
  // through, and the run still exits 1.
  for (const char* which : {"tags", "refs"}) {
    Release r;
    // The pattern ends in a wildcard and is registered before ForgeAnswers, so this failing answer
    // is the one used for that write.
    r.fakes.Answer(std::string("gh api repos/{owner}/{repo}/git/") + which + " *", "", 1,
                   "HTTP 422: Reference already exists\n");
    r.ForgeAnswers();
    RunResult run = r.p.Run({"release", "tag", "v1.4.0"}, WithFakes(r.fakes));
    // which is a const char*, so it is wrapped in std::string to compare contents rather than
    // pointers.
    EXPECT_EQ(run.err, std::string("Error: vorlane release tag: gh api failed creating the ") +
                           (which == std::string("tags") ? "tag object" : "tag ref") +
                           ": HTTP 422: Reference already exists\n");
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace vorlane::testing
