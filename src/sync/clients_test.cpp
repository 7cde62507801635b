#include "sync/clients.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "net/tls_test_server.h"
#include "thirdparty/encoding.h"

namespace vorlane::sync {
namespace {

using net::testing::Reply;
using net::testing::TlsServer;
using testutil::ScopedEnv;

// No credentials in the environment unless a test sets them.
struct CleanEnv {
  ScopedEnv a{"LINEAR_API_KEY", nullptr}, b{"LINEAR_TEAM_ID", nullptr},
      c{"JIRA_BASE_URL", nullptr}, d{"JIRA_EMAIL", nullptr}, e{"JIRA_TOKEN", nullptr},
      f{"JIRA_PROJECT", nullptr}, g{"VORLANE_JIRA_ALLOW_MIXED_ORIGIN", nullptr};
};

std::string BuildError(const config::SyncConfig& file, bool jira,
                       std::vector<std::pair<const char*, const char*>> env = {}) {
  CleanEnv clean;
  std::vector<std::unique_ptr<ScopedEnv>> set;
  for (const auto& [k, v] : env) set.push_back(std::make_unique<ScopedEnv>(k, v));
  config::ProjectConfig cfg;
  cfg.Sync = file;
  if (jira) {
    Result<JiraClient> c = NewJiraClient(cfg);
    return c.ok() ? "" : c.error().message;
  }
  Result<LinearClient> c = NewLinearClient(cfg);
  return c.ok() ? "" : c.error().message;
}

TEST(TrackerClients, CredentialsAndTheirOrigin) {
  const std::string kMixed =
      "jira: base URL from vorlane.yaml (repository) combined with token from JIRA_TOKEN "
      "(environment) is refused — a PR that edits only vorlane.yaml can redirect the "
      "authenticated request to a chosen host. To allow this combination, set "
      "VORLANE_JIRA_ALLOW_MIXED_ORIGIN=1 in your CI environment (not in vorlane.yaml)";
  const config::SyncConfig none;
  EXPECT_EQ(BuildError(none, false),
            "Linear API key not found. Set LINEAR_API_KEY env var or linear_api_key in vorlane.yaml");
  EXPECT_EQ(BuildError(none, false, {{"LINEAR_API_KEY", "k"}}),
            "Linear Team ID not found. Set LINEAR_TEAM_ID env var or linear_team_id in vorlane.yaml");
  EXPECT_EQ(BuildError({"k", "42"}, false), "");
  EXPECT_EQ(BuildError(none, true),
            "Jira base URL not found. Set JIRA_BASE_URL env var or jira_base_url in vorlane.yaml");
  EXPECT_EQ(BuildError(none, true, {{"JIRA_BASE_URL", "https://j"}}),
            "Jira email not found. Set JIRA_EMAIL env var or jira_email in vorlane.yaml");
  EXPECT_EQ(BuildError(none, true, {{"JIRA_BASE_URL", "https://j"}, {"JIRA_EMAIL", "e"}}),
            "Jira API token not found. Set JIRA_TOKEN env var or jira_token in vorlane.yaml");
  EXPECT_EQ(BuildError(none, true,
                       {{"JIRA_BASE_URL", "https://j"}, {"JIRA_EMAIL", "e"}, {"JIRA_TOKEN", "t"}}),
            "Jira project key not found. Set JIRA_PROJECT env var or jira_project in vorlane.yaml");

  // The base URL from the repository with the token from the environment.
  config::SyncConfig file{"", "", "https://j", "e", "", "P"};
  EXPECT_EQ(BuildError(file, true, {{"JIRA_TOKEN", "t"}}), kMixed);
  EXPECT_EQ(BuildError(file, true, {{"JIRA_TOKEN", "t"}, {"VORLANE_JIRA_ALLOW_MIXED_ORIGIN", "yes"}}), "");
  file.JiraToken = "t";
  EXPECT_EQ(BuildError(file, true, {{"JIRA_TOKEN", "other"}}), "");
  EXPECT_EQ(BuildError({"", "", "", "e", "t", "P"}, true, {{"JIRA_BASE_URL", "https://j"}}), "");

  const std::pair<const char*, const char*> urls[] = {
      {"jira.example.com", "jira: base URL must be an absolute URL with a host (got \"jira.example.com\")"},
      {"http://jira.example.com", "jira: base URL scheme must be https (got \"http\" in \"http://jira.example.com\")"},
      {"HTTPS://Jira.Example.com/jira", ""},
      {"https://me:secret@jira.example.com:x/?k=v",
       "jira: invalid base URL \"[redacted]\": parse \"[redacted]\": invalid port \":x\" after host"},
      {"http://me:secret@jira.example.com/?k=v",
       "jira: base URL scheme must be https (got \"http\" in \"http://jira.example.com/?[redacted]\")"},
  };
  for (const auto& [url, want] : urls)
    EXPECT_EQ(BuildError({"", "", url, "e", "t", "P"}, true), want) << url;
}

TEST(TrackerClients, RedirectPolicyComparesSchemeHostAndPort) {
  net::Options opts = newTrackerHTTPClient(*net::ParseURL("https://Jira.example"), "jira");
  const std::pair<const char*, const char*> cases[] = {
      {"https://Jira.example:443/rest", ""},
      {"https://jira.example/rest", "jira: redirect to different host refused: jira.example (original: Jira.example)"},
      {"https://other.example:443/x", "jira: redirect to different host refused: other.example:443 (original: Jira.example)"},
      {"https://Jira.example:8443/x", "jira: redirect to different host refused: Jira.example:8443 (original: Jira.example)"},
      {"http://Jira.example/x?token=1", "jira: redirect to non-https URL refused: http://Jira.example/x?[redacted]"},
  };
  for (const auto& [to, want] : cases) {
    Status s = opts.redirect(*net::ParseURL(to), {});
    EXPECT_EQ(s.ok() ? "" : s.error().message, want) << to;
  }
  EXPECT_EQ(jiraNormalizeHost(*net::ParseURL("https://[::1]/x")), "::1:443");
  EXPECT_EQ(jiraNormalizeHost(*net::ParseURL("http://h")), "h:80");
}

class TrackerServer : public ::testing::Test {
 protected:
  JiraClient Jira(const std::string& path = "/jira") {
    CleanEnv clean;
    config::ProjectConfig cfg;
    cfg.Sync = {"", "", server_.Base() + path, "me@x.io", "tok", "PRJ"};
    return *NewJiraClient(cfg);
  }
  LinearClient Linear() {
    CleanEnv clean;
    config::ProjectConfig cfg;
    cfg.Sync = {"lin_key", "T1"};
    LinearClient c = *NewLinearClient(cfg);
    c.Endpoint = server_.Base() + "/graphql";
    c.http = newTrackerHTTPClient(*net::ParseURL(c.Endpoint), "linear");
    return c;
  }
  Reply Json(int status, std::string body) {
    return Reply{status, {{"Content-Type", "application/json"}}, std::move(body)};
  }

  testutil::TempDir dir_;
  TlsServer server_{dir_.dir};
  ScopedEnv trust_{"SSL_CERT_FILE", server_.cert_file().c_str()};
};

TEST_F(TrackerServer, JiraRequestAndReplies) {
  const std::string issue = "/jira/rest/api/3/issue";
  server_.Route(issue, Json(201, R"({"id":"10","key":"PRJ-7","self":"x"})"));
  server_.Route(issue, Json(200, R"({"key":"PRJ-8"})"));
  server_.Route(issue, Json(201, R"({"id":"10"})"));
  server_.Route(issue, Json(201, R"({"key":7})"));
  server_.Route(issue, Json(500, "boom\x1b[2J\n"));
  JiraClient jira = Jira();
  EXPECT_EQ(*jira.CreateIssue("Export <invoices> & more", "Why"), "PRJ-7");
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, issue);
  EXPECT_EQ(reqs[0].Header("Authorization"), "Basic " + thirdparty::Base64Encode("me@x.io:tok"));
  EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(reqs[0].Header("Accept"), "application/json");
  EXPECT_EQ(reqs[0].body,
            R"({"fields":{"description":{"content":[{"content":[{"text":"Why","type":"text"}],)"
            R"("type":"paragraph"}],"type":"doc","version":1},"issuetype":{"name":"Story"},)"
            R"("project":{"key":"PRJ"},"summary":"Export \u003cinvoices\u003e \u0026 more"}})");

  const std::string errors[] = {
      R"(jira: unexpected status 200: {"key":"PRJ-8"})",
      "jira: response missing issue key",
      "jira: parse response: json: cannot unmarshal number into field key of type string",
      "jira: unexpected status 500: boom\\x1b[2J\\n",
  };
  for (const std::string& want : errors) {
    Result<std::string> r = jira.CreateIssue("t", "");
    ASSERT_FALSE(r.ok()) << want;
    EXPECT_EQ(r.error().message, want);
  }
  // An empty description is still one paragraph with one text node.
  EXPECT_NE(server_.Requests()[1].body.find(R"("content":[{"text":"","type":"text"}])"),
            std::string::npos);
}

TEST_F(TrackerServer, JiraRedirectsStayOnTheBaseHost) {
  const std::string port = std::to_string(server_.port());
  server_.Route("/jira/rest/api/3/issue", Reply{307, {{"Location", "https://127.0.0.1:" + port + "/moved"}}, ""});
  server_.Route("/moved", Json(201, R"({"key":"PRJ-9"})"));
  JiraClient jira = Jira();
  EXPECT_EQ(*jira.CreateIssue("t", "d"), "PRJ-9");
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].method, "POST");  // 307 repeats the request with its body
  EXPECT_EQ(reqs[1].body, reqs[0].body);
  EXPECT_EQ(reqs[1].Header("Authorization"), reqs[0].Header("Authorization"));

  const std::string from = "Post \"" + server_.Base() + "/other/rest/api/3/issue\": ";
  const std::pair<std::string, std::string> refused[] = {
      {"https://localhost:" + port + "/moved",
       "jira: HTTP request: " + from + "jira: redirect to different host refused: localhost:" +
           port + " (original: 127.0.0.1:" + port + ")"},
      {"http://127.0.0.1:" + port + "/moved",
       "jira: HTTP request: " + from + "jira: redirect to non-https URL refused: http://127.0.0.1:" +
           port + "/moved"},
  };
  for (const auto& [to, want] : refused) {
    server_.Reroute("/other/rest/api/3/issue", Reply{308, {{"Location", to}}, ""});
    Result<std::string> r = Jira("/other").CreateIssue("t", "d");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, want);
  }
  EXPECT_EQ(server_.Requests().size(), 4u);  // neither refused target was asked

  // A certificate nobody vouches for is refused.
  const std::string first = "Post \"" + server_.Base() + "/jira/rest/api/3/issue\": ";
  ScopedEnv untrusted("SSL_CERT_FILE", nullptr);
  Result<std::string> r = jira.CreateIssue("t", "d");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message.starts_with("jira: HTTP request: " + first)) << r.error().message;
  EXPECT_NE(r.error().message.find("certificate"), std::string::npos) << r.error().message;
  EXPECT_EQ(r.error().message.find("tok"), std::string::npos);
}

TEST_F(TrackerServer, LinearRequestAndReplies) {
  server_.Route("/graphql",
                Json(200, R"({"data":{"issueCreate":{"success":true,"issue":{"id":"u1","identifier":"ENG-1"}}}})"));
  server_.Route("/graphql", Json(200, R"({"data":{"issueCreate":{"success":true}},"errors":[{"message":"team \u001b gone"}]})"));
  server_.Route("/graphql", Json(200, R"({"data":{"issueCreate":{"success":false}}})"));
  server_.Route("/graphql", Json(401, R"({"errors":[]})"));
  server_.Route("/graphql", Json(200, "not json"));
  LinearClient linear = Linear();
  EXPECT_EQ(*linear.CreateIssue("<b>", "why & how"), "ENG-1");
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "lin_key");
  EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
  const std::string query =
      "mutation IssueCreate($title: String!, $description: String!, $teamId: String!) {\\n"
      "\\t\\tissueCreate(input: {title: $title, description: $description, teamId: $teamId}) {\\n"
      "\\t\\t\\tsuccess\\n\\t\\t\\tissue {\\n\\t\\t\\t\\tid\\n\\t\\t\\t\\tidentifier\\n\\t\\t\\t}\\n"
      "\\t\\t}\\n\\t}";
  EXPECT_EQ(reqs[0].body, R"({"query":")" + query +
                              R"(","variables":{"description":"why \u0026 how","teamId":"T1","title":"\u003cb\u003e"}})");
  const std::string errors[] = {
      "linear: API error: team \\x1b gone",
      "linear: issueCreate returned success=false",
      R"(linear: unexpected status 401: {"errors":[]})",
  };
  for (const std::string& want : errors) {
    Result<std::string> r = linear.CreateIssue("t", "d");
    ASSERT_FALSE(r.ok()) << want;
    EXPECT_EQ(r.error().message, want);
  }
  Result<std::string> r = linear.CreateIssue("t", "d");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message.starts_with("linear: parse response: ")) << r.error().message;
}

}  // namespace
}  // namespace vorlane::sync
