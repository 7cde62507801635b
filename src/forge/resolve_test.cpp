#include "forge/resolve.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "forge/adapter.h"

namespace vorlane::forge {
namespace {

TEST(ForgeResolve, SourcesInOrder) {
  testutil::TempDir both, github, none;
  both.Write(".gitlab-ci.yml", "");
  both.Write(".github/workflows/ci.yml", "");
  github.Write(".github/workflows/ci.yml", "");
  struct Case {
    const char* name;
    std::string flag, configured, url, dir;
    std::string want;  // "forge/source" or the error
  };
  const std::string invalid =
      "invalid forge \"GitHub\": accepted values are github, gitlab, "
      "bitbucket, azure";
  for (const Case& c : std::vector<Case>{
           {"case matters in the flag", "GitHub", "github", "", "", invalid},
           {"an invalid configured value is not skipped", "", "GitHub", "git@github.com:a/b", "",
            invalid},
           {"the flag wins", "azure", "gitlab", "git@github.com:a/b", both.dir, "azure/flag"},
           {"the configuration beats the remote", "", "github", "https://gitlab.com/a/b", "",
            "github/config"},
           {"scp form on GitHub", "", "", "git@github.com:a/b.git", "", "github/remote"},
           {"a port makes the host unknown", "", "", "ssh://git@github.com:22/a/b", none.dir,
            "manual/none"},
           {"user info and case", "", "", " https://me:tok@GitLab.com/a/b ", "", "gitlab/remote"},
           {"bitbucket", "", "", "https://bitbucket.org/a/b", "", "bitbucket/remote"},
           {"azure", "", "", "https://dev.azure.com/o/p/_git/r", "", "azure/remote"},
           {"azure ssh", "", "", "git@ssh.dev.azure.com:v3/o/p/r", "", "azure/remote"},
           {"legacy azure", "", "", "https://acme.visualstudio.com/p/_git/r", "", "azure/remote"},
           {"a lookalike host", "", "", "https://notgithub.com/a/b", github.dir, "github/ci"},
           {"gitlab CI wins over workflows", "", "", "/srv/origin.git", both.dir, "gitlab/ci"},
           {"nothing decides", "", "", "", none.dir, "manual/none"},
       }) {
    Result<Resolution> r = Resolve(c.flag, c.configured, c.url, c.dir);
    EXPECT_EQ(r.ok() ? r->forge + "/" + r->source : r.error().message, c.want) << c.name;
  }
}

TEST(ForgeAdapter, ClientsAndAvailability) {
  struct Case {
    const char* name;
    const char* noun;
    const char* cli;
    std::vector<std::string> create;
  };
  std::vector<std::string> probed;
  AvailFn probe = [&](const std::string& exe) {
    probed.push_back(exe);
    return true;
  };
  for (const Case& c : std::vector<Case>{
           {"github", "Pull Request", "gh", {"pr", "create"}},
           {"gitlab", "Merge Request", "glab", {"mr", "create"}},
           {"azure", "Pull Request", "az", {"repos", "pr", "create"}},
           {"bitbucket", "Pull Request", "", {}},
           {"manual", "Pull Request", "", {}},
       }) {
    probed.clear();
    Adapter a = NewAdapter(c.name, probe);
    EXPECT_EQ(a.Name, c.name);
    EXPECT_EQ(a.RequestNoun, c.noun);
    EXPECT_EQ(a.CLI, c.cli);
    EXPECT_EQ(a.CreateArgs, c.create);
    EXPECT_EQ(a.CLIAvailable, !a.CLI.empty()) << c.name;
    EXPECT_EQ(probed.size(), a.CLI.empty() ? 0u : 1u) << c.name;
  }
  EXPECT_TRUE(defaultAvailFn("sh"));
  EXPECT_FALSE(defaultAvailFn(""));
  EXPECT_FALSE(defaultAvailFn("vorlane-no-such-client"));
  {
    testutil::ScopedEnv off("VORLANE_DISABLE_EXTERNAL_COMMANDS", "1");
    EXPECT_FALSE(defaultAvailFn("sh"));
  }
  testutil::ScopedEnv other("VORLANE_DISABLE_EXTERNAL_COMMANDS", "true");
  EXPECT_TRUE(defaultAvailFn("sh"));
}

TEST(ForgeAdapter, FallbackURLs) {
  struct Case {
    const char* forge;
    const char* url;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{
           {"github", "git@github.com:Acme/W.git",
            "https://github.com/Acme/W/compare/feat/x?expand=1"},
           {"github", "https://tok@GitHub.com/a/b.git/",
            "https://github.com/a/b.git/compare/feat/x?expand=1"},
           {"gitlab", "ssh://git@gitlab.com/g/sub/p.git",
            "https://gitlab.com/g/sub/p/-/merge_requests/new?merge_request[source_branch]=feat/x"},
           {"bitbucket", "https://bitbucket.org/a/b",
            "https://bitbucket.org/a/b/pull-requests/new?source=feat/x"},
           {"azure", "git@ssh.dev.azure.com:v3/org/proj/repo",
            "https://dev.azure.com/org/proj/_git/repo/pullrequestcreate?sourceRef=feat/x"},
           {"azure", "https://dev.azure.com/org/proj/_git/repo",
            "https://dev.azure.com/org/proj/_git/repo/pullrequestcreate?sourceRef=feat/x"},
           {"github", "https://github.com", "https://github.com/compare/feat/x?expand=1"},
           {"github", "/srv/origin.git", ""},
           {"github", "", ""},
           {"manual", "git@github.com:a/b", ""},
       }) {
    EXPECT_EQ(
        NewAdapter(c.forge, [](const std::string&) { return false; }).FallbackURL(c.url, "feat/x"),
        c.want)
        << c.forge << " " << c.url;
  }
  EXPECT_EQ(remoteHTTPSBase("ssh://git@ssh.dev.azure.com:22/v3/o/p/r", "azure"),
            "https://ssh.dev.azure.com:22/v3/o/p/r");
  EXPECT_EQ(remoteHTTPSBase("git@ssh.dev.azure.com:v3/o/p", "azure"), "https://dev.azure.com/o/p");
}

}  // namespace
}  // namespace vorlane::forge
