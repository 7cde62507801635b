// `vorlane sync` end to end against a local Jira: a TLS server the test
// starts, trusted through SSL_CERT_FILE, recording what it is sent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/text.h"
#include "harness.h"
#include "net/tls_test_server.h"

namespace vorlane::testing {
namespace {

using net::testing::Reply;
using net::testing::TlsServer;

const std::string kIssue = "/rest/api/3/issue";

std::string REQ(const std::string& title, const std::string& status,
                const std::string& motivation = "Finance needs CSV.") {
  return "---\nstatus: " + status + "\ndate: 2026-01-02\n---\n\n# REQ: " + title +
         "\n\n> Date: 2026-01-02 | Status: " + status +
         "\n| Linear Issue: \n| Jira Issue: \n\n## Motivation\n" + motivation +
         "\n\n## Acceptance Criteria\n- [ ]\n";
}

Reply Created(const std::string& key) {
  return Reply{201, {{"Content-Type", "application/json"}}, "{\"key\":\"" + key + "\"}"};
}

std::string Table(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string out = text::PadRight("REQ", 55) + " ISSUE\n" + text::PadRight(std::string(54, '-'), 55) +
                    " " + std::string(10, '-') + "\n";
  for (const auto& [path, issue] : rows) out += text::PadRight(path, 55) + " " + issue + "\n";
  return out;
}

TEST(Sync, RefusalsBeforeAnythingIsRead) {
  TempProject p;
  p.Write("docs/req/REQ-1.md", REQ("One", "Open"));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"sync"}, "Error: required flag(s) \"to\" not set\n"},
      {{"sync", "--to=Jira"}, "Error: unknown target \"Jira\" — use --to=linear or --to=jira\n"},
      {{"sync", "--to="}, "Error: unknown target \"\" — use --to=linear or --to=jira\n"},
      {{"sync", "--to=linear"},
       "Error: Linear API key not found. Set LINEAR_API_KEY env var or linear_api_key in "
       "vorlane.yaml\n"},
      {{"sync", "--to=jira"},
       "Error: Jira base URL not found. Set JIRA_BASE_URL env var or jira_base_url in "
       "vorlane.yaml\n"},
  };
  for (const auto& [args, err] : cases) {
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 1) << err;
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
  }
  // The base URL from the repository, the token from the environment.
  p.Write("vorlane.yaml", "jira_base_url: https://127.0.0.1:9/\njira_email: e\njira_project: P\n");
  RunResult r = p.Run({"sync", "--to=jira"}, {{{"JIRA_TOKEN", "s3cret"}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: jira: base URL from vorlane.yaml (repository) combined "
                                "with token from JIRA_TOKEN (environment) is refused"))
      << r.err;
  p.Write("vorlane.yaml", "req_dir: ../elsewhere\n");
  r = p.Run({"sync", "--to=jira"}, {{{"JIRA_BASE_URL", "https://127.0.0.1:9/"},
                                    {"JIRA_EMAIL", "e"}, {"JIRA_TOKEN", "t"}, {"JIRA_PROJECT", "P"}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: sync: resolve REQ files: req_dir ")) << r.err;
  EXPECT_EQ(p.Read("docs/req/REQ-1.md"), REQ("One", "Open"));
}

TEST(Sync, NoREQsIsNotAFailure) {
  TempProject p;
  std::filesystem::create_directories(p.Path("docs/req"));
  RunResult r = p.Run({"sync", "--to=linear"}, {{{"LINEAR_API_KEY", "k"}, {"LINEAR_TEAM_ID", "t"}}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "No REQs found in req_dir \"docs/req\"\n");
  EXPECT_EQ(r.err, "");
}

TEST(Sync, JiraIssuesForOpenREQs) {
  TempProject p;
  TlsServer server(p.root());
  p.Write("vorlane.yaml", "jira_base_url: " + server.Base() +
                              "\njira_email: me@x.io\njira_token: s3cret-token\njira_project: PRJ\n");
  p.Write("docs/req/REQ-001-export.md", REQ("Export <invoices>", "Open"));
  p.Write("docs/req/REQ-003-down.md", REQ("Down", "Open"));
  p.Write("docs/req/REQ-004-import.md", REQ("Import", "Open", ""));
  p.Write("docs/req/wip/REQ-002-busy.md", REQ("Busy", "wip"));
  ASSERT_EQ(::chmod(p.Path("docs/req/REQ-001-export.md").c_str(), 0640), 0);
  server.Route(kIssue, Created("PRJ-7"));
  server.Route(kIssue, Reply{500, {}, "down \x1b[2J for maintenance"});
  server.Route(kIssue, Created("PRJ-8"));
  const RunOptions opts{{{"SSL_CERT_FILE", server.cert_file()}}};

  RunResult r = p.Run({"sync", "--to=jira"}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Table({{"docs/req/REQ-001-export.md", "PRJ-7"},
                          {"docs/req/REQ-003-down.md",
                           "ERROR: jira: unexpected status 500: down \\x1b[2J for maintenance"},
                          {"docs/req/REQ-004-import.md", "PRJ-8"},
                          {"docs/req/wip/REQ-002-busy.md", "(skipped)"}}));
  EXPECT_EQ(r.err,
            "warning: jira_token is read from vorlane.yaml, where everyone who can read the "
            "repository sees it; set it in the environment instead\n");
  EXPECT_EQ(r.out.find("s3cret"), std::string::npos);

  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].body,
            R"({"fields":{"description":{"content":[{"content":[{"text":"Finance needs CSV.",)"
            R"("type":"text"}],"type":"paragraph"}],"type":"doc","version":1},)"
            R"("issuetype":{"name":"Story"},"project":{"key":"PRJ"},)"
            R"("summary":"Export \u003cinvoices\u003e"}})");
  EXPECT_NE(reqs[2].body.find(R"("content":[{"text":"","type":"text"}])"), std::string::npos);

  std::string linked = REQ("Export <invoices>", "Open");
  linked.insert(linked.find("| Linear Issue"), "| jira_issue: PRJ-7\n");
  EXPECT_EQ(p.Read("docs/req/REQ-001-export.md"), linked);
  struct stat st {};
  ASSERT_EQ(::stat(p.Path("docs/req/REQ-001-export.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(p.Read("docs/req/REQ-003-down.md"), REQ("Down", "Open"));

  // The next run asks only for the one that failed; the one after, nothing.
  server.Reroute(kIssue, Created("PRJ-9"));
  r = p.Run({"sync", "--to=jira"}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Table({{"docs/req/REQ-001-export.md", "(skipped)"},
                          {"docs/req/REQ-003-down.md", "PRJ-9"},
                          {"docs/req/REQ-004-import.md", "(skipped)"},
                          {"docs/req/wip/REQ-002-busy.md", "(skipped)"}}));
  r = p.Run({"sync", "--to=jira"}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("PRJ-"), std::string::npos) << r.out;
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST(Sync, AREQThatCannotBeWrittenBackGetsNoIssue) {
  TempProject p;
  TlsServer server(p.root());
  p.Write("elsewhere/REQ-9.md", REQ("Linked", "Open"));
  std::filesystem::create_directories(p.Path("docs/req"));
  std::filesystem::create_symlink("../../elsewhere/REQ-9.md", p.Path("docs/req/REQ-9.md"));
  p.Write("docs/req/REQ-8.md", REQ("Plain", "Open"));
  server.Route(kIssue, Created("PRJ-1"));
  RunResult r = p.Run({"sync", "--to=jira"}, {{{"SSL_CERT_FILE", server.cert_file()},
                                              {"JIRA_BASE_URL", server.Base()},
                                              {"JIRA_EMAIL", "e"},
                                              {"JIRA_TOKEN", "t"},
                                              {"JIRA_PROJECT", "P"}}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string target = p.dir() + "/docs/req/REQ-9.md";
  const std::string refusal = "refusing write to " + target + ": refusing reparse-point path \"" +
                              target + "\" (mode Lrwxrwxrwx)";
  EXPECT_EQ(r.out, Table({{"docs/req/REQ-8.md", "PRJ-1"}, {"docs/req/REQ-9.md", "ERROR: " + refusal}}));
  EXPECT_EQ(r.err, "vorlane: " + refusal + "\n");
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(p.Read("elsewhere/REQ-9.md"), REQ("Linked", "Open"));
}

}  // namespace
}  // namespace vorlane::testing
