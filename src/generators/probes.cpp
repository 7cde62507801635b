/*
 * Holds the fixed table of domain probes and the matching that picks probes for a text.
 * BuildProbes fills the table, and domainProbes keeps it in a function-local static, so it is
 * built once on first use and shared afterwards. DetectDomains scans that table in order and
 * copies each probe with a keyword found in the lower-cased text. Every option here is made
 * through Decided or Open, which keeps Decided true exactly when ADRSlug is empty.
 */
#include "generators/probes.h"

#include <algorithm>

#include "base/text.h"

namespace vorlane::generators {

namespace {

// Decided options carry an empty slug; Open ones carry the slug of the Draft ADR they call for.
ProbeOption Decided(const char* label) { return ProbeOption{label, "", true}; }
ProbeOption Open(const char* label, const char* slug) { return ProbeOption{label, slug, false}; }

// The push order (authentication, ui, persistence, api, deploy, events) is the order DetectDomains
// returns. Several open answers share a slug, such as "authentication-strategy", so a gathered
// list of slugs can hold repeats, which uniqueStrings removes.
std::vector<Probe> BuildProbes() {
  std::vector<Probe> probes;
  // The keywords mix Portuguese and English, some with accents; they are lower-cased again at
  // match time.
  probes.push_back(Probe{
      "authentication",
      {"login", "auth", "senha", "password", "sso", "jwt", "session", "token", "autenticação",
       "autenticar"},
      {
          Question{"How will users authenticate?",
                   {Decided("Local login (email + password)"),
                    Open("SSO (Google, Azure AD, Okta...)", "sso-provider"),
                    Open("Both (local + SSO)", "authentication-strategy"),
                    Open("Not decided yet", "authentication-strategy")}},
          Question{"How will sessions be managed?",
                   {Decided("JWT (stateless)"), Decided("Server-side sessions (cookies)"),
                    Open("Not decided yet", "session-management")}},
      }});
  probes.push_back(Probe{
      "ui",
      {"tela", "screen", "ui", "frontend", "componente", "component", "design", "layout",
       "interface"},
      {Question{"Is there an existing UI framework or design system?",
                {Decided("Yes, already chosen"),
                 Open("No, need to choose a UI framework", "ui-framework"),
                 Decided("Not relevant for this REQ")}}}});
  probes.push_back(Probe{
      "persistence",
      {"banco", "database", "db", "tabela", "table", "migração", "migration", "modelo", "model",
       "persistência", "persist"},
      {Question{"Which database engine will be used?",
                {Decided("Already decided"), Open("Not decided yet", "database-engine")}}}});
  probes.push_back(Probe{
      "api",
      {"api", "endpoint", "rest", "grpc", "graphql", "rota", "route", "http"},
      {Question{"Which API protocol will be used?",
                {Decided("REST (already decided)"), Decided("gRPC (already decided)"),
                 Decided("GraphQL (already decided)"), Open("Not decided yet", "api-protocol")}}}});
  probes.push_back(Probe{
      "deploy",
      {"deploy", "cloud", "container", "kubernetes", "k8s", "docker", "infra", "aws", "gcp",
       "azure"},
      {Question{"Is the deployment infrastructure already defined?",
                {Decided("Yes, fully defined"),
                 Open("Cloud provider not decided", "cloud-provider"),
                 Open("Container strategy not decided", "container-strategy")}}}});
  probes.push_back(Probe{
      "events",
      {"kafka", "fila", "queue", "notificação", "notification", "evento", "event", "pubsub",
       "pub/sub", "broker", "sqs", "redis"},
      {Question{"Which event broker will be used?",
                {Decided("Already decided"), Open("Not decided yet", "event-broker")}}}});
  return probes;
}

}  // namespace

const std::vector<Probe>& domainProbes() {
  // A function-local static is initialized only once, even with concurrent first calls, and the
  // returned reference stays valid for the rest of the program.
  static const std::vector<Probe> probes = BuildProbes();
  return probes;
}

std::vector<Probe> DetectDomains(std::string_view text) {
  // Both sides are lower-cased, so the match ignores case; the tests show that non-ASCII upper
  // case such as "AUTENTICAÇÃO" is lowered too.
  const std::string lower = text::ToLower(text);
  std::vector<Probe> selected;
  for (const Probe& p : domainProbes()) {
    // Plain substring search with no word boundaries: "build" contains "ui", "rapid" contains
    // "api", "author" contains "auth". any_of stops at the first hit, so each probe is added at
    // most once.
    const bool hit = std::any_of(p.Keywords.begin(), p.Keywords.end(), [&](const std::string& k) {
      return lower.find(text::ToLower(k)) != std::string::npos;
    });
    // The whole probe is copied, questions included, so the result does not refer back to the
    // shared table.
    if (hit) selected.push_back(p);
  }
  return selected;
}

// Each item is looked up in out before it is kept, so the cost grows with the square of the count;
// "b a b c a" gives "b a c".
std::vector<std::string> uniqueStrings(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  for (const std::string& s : items)
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  return out;
}

}  // namespace vorlane::generators
