#pragma once
// The tracker clients: one issue created in Linear (GraphQL) or Jira (REST
// API 3) from a title and a description. Credentials come from vorlane.yaml
// or, where it leaves them empty, from the environment; building a client
// sends nothing.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"
#include "net/client.h"
#include "net/url.h"

namespace vorlane::sync {

/// The most bytes of a tracker's reply that are read.
inline constexpr size_t kMaxReplyBytes = 64 * 1024;

/// Linear's public GraphQL endpoint.
inline constexpr std::string_view kLinearEndpoint = "https://api.linear.app/graphql";

/// Creates issues in one Linear team.
struct LinearClient {
  std::string APIKey;
  std::string TeamID;
  std::string Endpoint = std::string(kLinearEndpoint);  ///< tests point it elsewhere
  net::Options http;  ///< 30 s; redirects only to the endpoint's https host and port
  /// The configuration keys whose secret values were read from vorlane.yaml.
  std::vector<std::string> SecretsFromFile;

  /// The new issue's identifier. Errors: "linear: marshal request: %w",
  /// "linear: HTTP request: %w", "linear: read response: %w", "linear:
  /// parse response: %w", "linear: API error: %s", "linear: issueCreate
  /// returned success=false", "linear: unexpected status %d: %s".
  Result<std::string> CreateIssue(const std::string& title, const std::string& description) const;
};

/// Creates issues in one Jira project.
struct JiraClient {
  std::string BaseURL;  ///< as configured
  std::string Email;
  std::string Token;
  std::string Project;
  net::Options httpClient;  ///< 30 s; redirects only to the base URL's https host and port
  std::vector<std::string> SecretsFromFile;

  /// The new issue's key. Errors: "jira: build endpoint URL: %w", "jira:
  /// HTTP request: %w", "jira: read response: %w", "jira: parse response:
  /// %w", "jira: response missing issue key", "jira: unexpected status %d:
  /// %s".
  Result<std::string> CreateIssue(const std::string& title, const std::string& description) const;
};

/// The Linear client from `cfg` and the environment. Errors name both
/// places: "Linear API key not found. …", "Linear Team ID not found. …".
Result<LinearClient> NewLinearClient(const config::ProjectConfig& cfg);

/// Where each Jira value came from.
struct JiraSources {
  std::string BaseURL, Email, Token, Project;
  bool BaseURLFromConfig = false;  ///< the base URL came from vorlane.yaml
  bool TokenFromEnv = false;       ///< the file left jira_token empty and JIRA_TOKEN is set
  bool TokenFromConfig = false;
};

/// The Jira client from `cfg` and the environment (newJiraClientFromSources).
Result<JiraClient> NewJiraClient(const config::ProjectConfig& cfg);

/// Checks the values in order (base URL, e-mail, token, project, the
/// mixed-origin refusal unless VORLANE_JIRA_ALLOW_MIXED_ORIGIN is set, the
/// base URL's form) and builds the client.
Result<JiraClient> newJiraClientFromSources(const JiraSources& src);

/// The base URL parsed: absolute, with a host, scheme https (any case).
/// Errors: "jira: invalid base URL %q: %w", "jira: base URL must be an
/// absolute URL with a host (got %q)", "jira: base URL scheme must be https
/// (got %q in %q)"; every URL in them redacted.
Result<net::URL> validateJiraURL(const std::string& base);

/// Host and port joined by ":" (443 for https, 80 otherwise, when none is
/// written); the host keeps its case, an IPv6 literal loses its brackets.
std::string jiraNormalizeHost(const net::URL& u);

/// The request options of a client for `base`: 30 s, redirects followed
/// only to https URLs whose normalised host equals the base's ("<prefix>:
/// redirect to different host refused: %s (original: %s)", "<prefix>:
/// redirect to non-https URL refused: %s"), URLs in errors redacted,
/// replies read up to kMaxReplyBytes.
net::Options newTrackerHTTPClient(const net::URL& base, const std::string& prefix);

/// `body` for an error text: control characters and what is not printable
/// escaped, so a reply cannot drive the terminal; marked when it was cut.
std::string QuoteReply(const net::Response& resp);

}  // namespace vorlane::sync
