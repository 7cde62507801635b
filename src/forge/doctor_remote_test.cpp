#include "forge/doctor_remote.h"

#include <gtest/gtest.h>

#include <map>

#include "base/testutil.h"
#include "base/text.h"

namespace vorlane::forge {
namespace {

// Answers keyed on the arguments joined by blanks; unknown calls fail.
struct Fake {
  std::map<std::string, ExecResult> answers;
  std::vector<std::string> calls;
  void Ok(const std::string& key, const std::string& out = "") { answers[key] = {out, {}}; }
  void Fail(const std::string& key, const std::string& err) { answers[key] = {"", MakeError(err)}; }
  ExecResult Call(const std::string& key) {
    calls.push_back(key);
    auto it = answers.find(key);
    return it != answers.end() ? it->second : ExecResult{"", MakeError(key + " exited with 1")};
  }
};

std::string Describe(const std::vector<integrations::DoctorFinding>& fs) {
  std::string s;
  for (const auto& f : fs) {
    EXPECT_EQ(f.Claim, integrations::Claim{});
    s += f.FindingKind + " | " + f.Destination + " | " + f.Remedy + "\n";
  }
  return s;
}

TEST(RemoteDoctor, FindingsPerStep) {
  testutil::TempDir dir;
  const std::string notGitHub =
      "not-evaluated | branch-protection | not applicable: branch protection is checked only on "
      "GitHub, and this repository's forge resolved to \"%s\". Not a failure — no action needed "
      "unless this repository is actually hosted on GitHub, in which case set forge: github in "
      "vorlane.yaml or add a github.com origin remote.\n";
  const std::string hooks =
      "hooks-path-neutralized | git:core.hooksPath | git config --unset core.hooksPath   # "
      "currently \"NUL\" discards every hook invocation; unset to restore .git/hooks, or point it "
      "at your real hooks directory\n";
  const std::string admin = R"({"default_branch":"trunk","permissions":{"admin":true}})";
  const std::string protection = "api repos/{owner}/{repo}/branches/trunk/protection";
  const std::string both =
      "required-status-checks-missing | branch-protection:trunk:required_status_checks | "
      "configure required status checks: GitHub repo Settings > Branches > Branch protection "
      "rules > trunk > Require status checks to pass before merging\n"
      "enforce-admins-disabled | branch-protection:trunk:enforce_admins | gh api "
      "repos/{owner}/{repo}/branches/trunk/protection/enforce_admins --method POST\n";
  struct Case {
    const char* name;
    std::string hooksPath;  // "" = unset
    std::string origin;
    std::string configured;
    bool client;
    std::map<std::string, std::pair<int, std::string>> gh;  // key → (status, out or error)
    std::string want;
  };
  const std::vector<Case> cases = {
      {"a real hooks directory and a GitLab origin",
       ".githooks",
       "git@gitlab.com:a/b.git",
       "",
       true,
       {},
       text::ReplaceAll(notGitHub, "%s", "gitlab")},
      {"NUL hooks and an unknown configured forge",
       "NUL",
       "git@github.com:a/b.git",
       "gitea",
       true,
       {},
       hooks + text::ReplaceAll(notGitHub, "%s", "unknown")},
      {"lower-case nul is a directory name",
       "nul",
       "",
       "",
       true,
       {},
       text::ReplaceAll(notGitHub, "%s", "manual")},
      {"no client",
       "",
       "git@github.com:a/b.git",
       "",
       false,
       {},
       "not-evaluated | branch-protection | install the GitHub CLI (gh) to evaluate branch "
       "protection remotely: https://cli.github.com, then retry with --remote\n"},
      {"no credential",
       "",
       "",
       "github",
       true,
       {{"auth status", {1, "not logged in"}}},
       "not-evaluated | branch-protection | GitHub CLI has no credential — authenticate first: gh "
       "auth login (or set GITHUB_TOKEN/GH_TOKEN), then retry with --remote\n"},
      {"the repository unreachable",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}}, {"api repos/{owner}/{repo}", {1, "dial tcp: timeout"}}},
       "not-evaluated | branch-protection | could not reach the GitHub API to resolve this "
       "repository: dial tcp: timeout. Check network connectivity and retry with --remote\n"},
      {"a repository reply without a default branch",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}}, {"api repos/{owner}/{repo}", {0, "{}"}}},
       "not-evaluated | branch-protection | could not parse the repository response from the "
       "GitHub API: {}. Retry with --remote\n"},
      {"no admin right: protection is not asked",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, R"({"default_branch":"trunk","permissions":{}})"}}},
       "not-evaluated | branch-protection | the authenticated GitHub credential lacks admin access "
       "to this repository — reading branch protection requires it. Ask a repository admin to "
       "grant access, or authenticate as an account that has it, then retry with --remote\n"},
      {"unprotected (HTTP 404)",
       "/dev/null",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, admin}},
        {protection, {1, "gh: Branch not protected (HTTP 404)"}}},
       text::ReplaceAll(hooks, "\"NUL\"", "\"/dev/null\"") + both},
      {"another protection failure",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, admin}},
        {protection, {1, "gh: rate limited (HTTP 403)"}}},
       "not-evaluated | branch-protection:trunk | could not read branch protection from the "
       "GitHub API: gh: rate limited (HTTP 403). This may be transient (rate limit, network) — "
       "retry with --remote\n"},
      {"an undecodable protection",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, admin}},
        {protection, {0, "<html>"}}},
       "not-evaluated | branch-protection:trunk | could not parse the branch protection response "
       "from the GitHub API: <html>. Retry with --remote\n"},
      {"checks only under checks, admins not enforced",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, admin}},
        {protection,
         {0,
          R"({"required_status_checks":{"contexts":[],"checks":[{"context":"ci"}]},"enforce_admins":{"enabled":false}})"}}},
       both.substr(both.find("enforce-admins"))},
      {"fully protected",
       "",
       "",
       "github",
       true,
       {{"auth status", {0, ""}},
        {"api repos/{owner}/{repo}", {0, admin}},
        {protection,
         {0,
          R"({"required_status_checks":{"contexts":["ci"]},"enforce_admins":{"enabled":true}})"}}},
       ""},
  };
  for (const Case& c : cases) {
    Fake git, gh;
    if (!c.hooksPath.empty()) git.Ok("config --get core.hooksPath", c.hooksPath + "\n");
    if (!c.origin.empty()) git.Ok("remote get-url origin", c.origin);
    for (const auto& [key, answer] : c.gh) {
      if (answer.first == 0)
        gh.Ok(key, answer.second);
      else
        gh.Fail(key, answer.second);
    }
    auto findings = runDoctorRemote(
        [&](const std::vector<std::string>& a) { return git.Call(text::Join(a, " ")); },
        [&](const std::string& exe, const std::vector<std::string>& a, const std::string& input) {
          EXPECT_EQ(exe, "gh");
          EXPECT_EQ(input, "");
          return gh.Call(text::Join(a, " "));
        },
        [&](const std::string&) { return c.client; }, c.configured, dir.dir);
    EXPECT_EQ(Describe(findings), c.want) << c.name;
    if (std::string(c.name).starts_with("no admin")) {
      EXPECT_EQ(gh.calls.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace vorlane::forge
