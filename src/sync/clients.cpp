/*
 * Builds the Linear and Jira clients from the project configuration or the environment, and sends
 * one issue-creation request for each. A value set in vorlane.yaml is taken first, else the
 * environment variable, and each client records which secret fields came from the file. Both
 * clients share one HTTP option set: a 30-second timeout, a bounded reply body, redacted URLs in
 * messages, and a redirect check that allows only https to the base's host and port. Replies must
 * have the expected status, then are decoded and walked field by field, with each failure wrapped
 * under the tracker's prefix.
 */
#include "sync/clients.h"

#include <fmt/format.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "thirdparty/encoding.h"
#include "thirdparty/redact_url.h"

namespace vorlane::sync {

namespace {

using thirdparty::RedactURL;

// The GraphQL operation, tab-indented as Linear's examples write it.
constexpr std::string_view kIssueCreate =
    "mutation IssueCreate($title: String!, $description: String!, $teamId: String!) {\n"
    "\t\tissueCreate(input: {title: $title, description: $description, teamId: $teamId}) {\n"
    "\t\t\tsuccess\n"
    "\t\t\tissue {\n"
    "\t\t\t\tid\n"
    "\t\t\t\tidentifier\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}";

// An unset variable gives the empty string, so unset and empty are treated alike.
std::string Getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The configured value, or the environment's when the file leaves it empty.
std::string Pick(const std::string& configured, const char* env, bool* from_config = nullptr) {
  // When asked, from_config reports true only for a non-empty configured value.
  if (from_config != nullptr) *from_config = !configured.empty();
  return configured.empty() ? Getenv(env) : configured;
}

// A request and its reply, the reply's body read in full (up to the bound).
Result<net::Response> Send(const net::Request& req, const net::Options& opts,
                           std::string_view prefix) {
  // Transport and body-read failures become errors with different wrap text. A non-success status
  // is not an error here; callers check the status themselves.
  Result<net::Response> resp = net::Do(req, opts);
  if (!resp.ok()) return Wrap(std::string(prefix) + ": HTTP request", resp.error());
  if (resp->body_error) return Wrap(std::string(prefix) + ": read response", *resp->body_error);
  return resp;
}

}  // namespace

std::string QuoteReply(const net::Response& resp) {
  // Non-printable bytes are escaped, and a cut reply is marked with the byte bound.
  std::string out = text::EscapeNonPrintable(resp.body);
  if (resp.truncated) out += fmt::format(" [cut at {} bytes]", kMaxReplyBytes);
  return out;
}

std::string jiraNormalizeHost(const net::URL& u) {
  std::string port = u.Port();
  if (port.empty()) port = u.Scheme == "https" ? "443" : "80";
  return u.Hostname() + ":" + port;
}

Result<net::URL> validateJiraURL(const std::string& base) {
  const std::string shown = text::Quote(RedactURL(base));
  Result<net::URL> u = net::ParseURL(base);
  if (!u.ok()) {
    // The parser's text repeats the URL: write it redacted too.
    const Error& e = u.error();
    // The cause's message is preferred when present, else the error's own.
    const std::string reason = e.cause ? e.cause->message : e.message;
    return WrapError(fmt::format("jira: invalid base URL {}: parse {}: {}", shown, shown, reason), e);
  }
  // Relative or host-less URLs are refused before the scheme is checked.
  if (u->Scheme.empty() || u->Host.empty())
    return MakeError(fmt::format("jira: base URL must be an absolute URL with a host (got {})", shown));
  if (u->Scheme != "https")
    return MakeError(fmt::format("jira: base URL scheme must be https (got {} in {})",
                                 text::Quote(u->Scheme), shown));
  return u;
}

net::Options newTrackerHTTPClient(const net::URL& base, const std::string& prefix) {
  net::Options opts;
  opts.timeout = std::chrono::seconds(30);
  opts.max_body = kMaxReplyBytes;
  opts.redact = [](const std::string& url) { return RedactURL(url); };
  const std::string want = jiraNormalizeHost(base);
  const std::string original = base.Host;
  // The lambda captures by value, so the options keep working after this function returns.
  opts.redirect = [want, original, prefix](const net::URL& next,
                                           const std::vector<net::URL>&) -> Status {
    if (next.Scheme != "https")
      return MakeError(fmt::format("{}: redirect to non-https URL refused: {}", prefix,
                                   RedactURL(next.String())));
    // The comparison is on host plus port after default ports are filled in. A redirect to another
    // port on the same host is refused, while one from an explicit ":443" to no port passes.
    if (jiraNormalizeHost(next) != want)
      return MakeError(fmt::format("{}: redirect to different host refused: {} (original: {})",
                                   prefix, next.Host, original));
    return Status::Ok();
  };
  return opts;
}

Result<LinearClient> NewLinearClient(const config::ProjectConfig& cfg) {
  LinearClient c;
  bool key_from_file = false;
  c.APIKey = Pick(cfg.Sync.LinearAPIKey, "LINEAR_API_KEY", &key_from_file);
  // The key is checked before the team ID, so with both missing only the key is reported.
  if (c.APIKey.empty())
    return MakeError(
        "Linear API key not found. Set LINEAR_API_KEY env var or linear_api_key in vorlane.yaml");
  c.TeamID = Pick(cfg.Sync.LinearTeamID, "LINEAR_TEAM_ID");
  if (c.TeamID.empty())
    return MakeError(
        "Linear Team ID not found. Set LINEAR_TEAM_ID env var or linear_team_id in vorlane.yaml");
  // Only the field name is recorded, never the secret itself.
  if (key_from_file) c.SecretsFromFile.push_back("linear_api_key");
  // The redirect check for Linear is anchored at the fixed endpoint's host.
  c.http = newTrackerHTTPClient(*net::ParseURL(kLinearEndpoint), "linear");
  return c;
}

Result<JiraClient> NewJiraClient(const config::ProjectConfig& cfg) {
  JiraSources s;
  s.BaseURL = Pick(cfg.Sync.JiraBaseURL, "JIRA_BASE_URL", &s.BaseURLFromConfig);
  s.Email = Pick(cfg.Sync.JiraEmail, "JIRA_EMAIL");
  s.Token = Pick(cfg.Sync.JiraToken, "JIRA_TOKEN", &s.TokenFromConfig);
  // True only when the file left the token empty and the environment supplied one.
  s.TokenFromEnv = !s.TokenFromConfig && !s.Token.empty();
  s.Project = Pick(cfg.Sync.JiraProject, "JIRA_PROJECT");
  return newJiraClientFromSources(s);
}

Result<JiraClient> newJiraClientFromSources(const JiraSources& s) {
  // The checks run in a fixed order, and the first missing value is the one reported.
  if (s.BaseURL.empty())
    return MakeError(
        "Jira base URL not found. Set JIRA_BASE_URL env var or jira_base_url in vorlane.yaml");
  if (s.Email.empty())
    return MakeError("Jira email not found. Set JIRA_EMAIL env var or jira_email in vorlane.yaml");
  if (s.Token.empty())
    return MakeError(
        "Jira API token not found. Set JIRA_TOKEN env var or jira_token in vorlane.yaml");
  if (s.Project.empty())
    return MakeError(
        "Jira project key not found. Set JIRA_PROJECT env var or jira_project in vorlane.yaml");
  // Refused when the URL comes from the file and the token from the environment, unless the
  // override variable holds any non-empty value. This runs before URL validation.
  if (s.BaseURLFromConfig && s.TokenFromEnv && Getenv("VORLANE_JIRA_ALLOW_MIXED_ORIGIN").empty())
    return MakeError(
        "jira: base URL from vorlane.yaml (repository) combined with token from JIRA_TOKEN "
        "(environment) is refused — a PR that edits only vorlane.yaml can redirect the "
        "authenticated request to a chosen host. To allow this combination, set "
        "VORLANE_JIRA_ALLOW_MIXED_ORIGIN=1 in your CI environment (not in vorlane.yaml)");
  // The URL is validated only after every required value is known to be present.
  VORLANE_TRY(base, validateJiraURL(s.BaseURL));
  JiraClient c;
  c.BaseURL = s.BaseURL;
  c.Email = s.Email;
  c.Token = s.Token;
  c.Project = s.Project;
  // Redirects are checked against the validated base's host and port.
  c.httpClient = newTrackerHTTPClient(base, "jira");
  if (s.TokenFromConfig) c.SecretsFromFile.push_back("jira_token");
  return c;
}

Result<std::string> JiraClient::CreateIssue(const std::string& title,
                                            const std::string& description) const {
  // nlohmann::json keeps object members sorted, as the body wants them.
  nlohmann::json body = {
      {"fields",
       {{"description",
         {{"content",
           nlohmann::json::array({{{"content", nlohmann::json::array({{{"text", description},
                                                                        {"type", "text"}}})},
                                   {"type", "paragraph"}}})},
          {"type", "doc"},
          {"version", 1}}},
        {"issuetype", {{"name", "Story"}}},
        {"project", {{"key", Project}}},
        {"summary", title}}}};
  const std::string payload = json::Write(body, {.indent = false, .escape_html = true});
  // Only the URL text is stored, so it is parsed again for each request.
  Result<net::URL> base = net::ParseURL(BaseURL);
  if (!base.ok()) return Wrap("jira: build endpoint URL", base.error());
  const std::string endpoint = net::JoinPath(*base, "rest/api/3/issue").String();
  // Basic authentication: the base64 of "email:token".
  const std::string credentials = thirdparty::Base64Encode(Email + ":" + Token);
  net::Request req{"POST",
                   endpoint,
                   {{"Authorization", "Basic " + credentials},
                    {"Content-Type", "application/json"},
                    {"Accept", "application/json"}},
                   payload};
  VORLANE_TRY(resp, Send(req, httpClient, "jira"));
  // Any status other than 201, 200 included, fails with the reply quoted.
  if (resp.status != 201)
    return MakeError(fmt::format("jira: unexpected status {}: {}", resp.status, QuoteReply(resp)));
  Result<nlohmann::json> doc = json::Decode(resp.body);
  if (!doc.ok()) return Wrap("jira: parse response", doc.error());
  if (Status st = json::ExpectObject(*doc, "response"); !st.ok())
    return Wrap("jira: parse response", st.error());
  std::string key;
  // A null document skips the lookup; key then stays empty and the missing-key error follows.
  if (!doc->is_null())
    if (Status st = json::GetString(*doc, "key", key); !st.ok())
      return Wrap("jira: parse response", st.error());
  if (key.empty()) return MakeError("jira: response missing issue key");
  return key;
}

Result<std::string> LinearClient::CreateIssue(const std::string& title,
                                              const std::string& description) const {
  // Keys are inserted alphabetically, and ordered_json keeps that order in the body.
  nlohmann::ordered_json variables = nlohmann::ordered_json::object();
  variables["description"] = description;
  variables["teamId"] = TeamID;
  variables["title"] = title;
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["query"] = std::string(kIssueCreate);
  body["variables"] = std::move(variables);
  // The API key goes into Authorization as it is, with no scheme word in front.
  net::Request req{"POST",
                   Endpoint,
                   {{"Content-Type", "application/json"}, {"Authorization", APIKey}},
                   json::Write(body, {.indent = false, .escape_html = true})};
  VORLANE_TRY(resp, Send(req, http, "linear"));
  // Errors reported inside a 200 body are checked below.
  if (resp.status != 200)
    return MakeError(fmt::format("linear: unexpected status {}: {}", resp.status, QuoteReply(resp)));
  Result<nlohmann::json> doc = json::Decode(resp.body);
  if (!doc.ok()) return Wrap("linear: parse response", doc.error());
  const nlohmann::json& v = *doc;
  auto parse_error = [](const Status& st) { return Wrap("linear: parse response", st.error()); };
  if (Status st = json::ExpectObject(v, "response"); !st.ok()) return parse_error(st);
  bool success = false;
  std::string identifier;
  std::string first_error;
  bool has_error = false;
  if (v.is_object()) {
    if (auto errors = v.find("errors"); errors != v.end() && !errors->is_null()) {
      if (!errors->is_array()) return parse_error(json::TypeError("errors", "[]struct", *errors));
      // Every element is type-checked, but only the first message is kept.
      for (const nlohmann::json& e : *errors) {
        if (Status st = json::ExpectObject(e, "errors"); !st.ok()) return parse_error(st);
        std::string message;
        if (e.is_object())
          if (Status st = json::GetString(e, "message", message); !st.ok()) return parse_error(st);
        if (!has_error) first_error = message;
        has_error = true;
      }
    }
    // data is checked even when errors are present, so a malformed reply fails as a parse error
    // before any API error is reported.
    if (auto data = v.find("data"); data != v.end() && !data->is_null()) {
      if (Status st = json::ExpectObject(*data, "data"); !st.ok()) return parse_error(st);
      if (auto create = data->find("issueCreate"); create != data->end() && !create->is_null()) {
        if (Status st = json::ExpectObject(*create, "issueCreate"); !st.ok()) return parse_error(st);
        if (Status st = json::GetBool(*create, "success", success); !st.ok()) return parse_error(st);
        if (auto issue = create->find("issue"); issue != create->end() && !issue->is_null()) {
          if (Status st = json::ExpectObject(*issue, "issue"); !st.ok()) return parse_error(st);
          // The id is read only so its type is checked; the identifier is what is returned.
          std::string id;
          if (Status st = json::GetString(*issue, "id", id); !st.ok()) return parse_error(st);
          if (Status st = json::GetString(*issue, "identifier", identifier); !st.ok())
            return parse_error(st);
        }
      }
    }
  }
  // An API error wins over the success flag, so errors together with success=true still fail.
  if (has_error) return MakeError("linear: API error: " + text::EscapeNonPrintable(first_error));
  // success stays false when issueCreate is missing or null, which gives this error.
  if (!success) return MakeError("linear: issueCreate returned success=false");
  return identifier;
}

}  // namespace vorlane::sync
