/*
 * Reads, writes and checks the per-user agent identity file. LoadIdentity reads the file as a
 * regular file, decodes it with DecodeIdentity and accepts only schema version 1. EncodeIdentity
 * produces a fixed layout, and Save writes it through the path guard after resolving the root.
 * ValidateIdentity enforces the role and slug rules that neither loading nor saving checks. Lookup
 * and AgentName serve callers that read a loaded config.
 */
#include "identity/identity.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::identity {

namespace {

// Each agent entry must be an object; only display_name and slug are read into `a`, so other keys
// in the entry are left alone.
Status DecodeEntry(const nlohmann::json& v, AgentIdentity& a) {
  if (Status s = json::ExpectObject(v, "agents"); !s.ok()) return s;
  if (Status s = json::GetString(v, "display_name", a.DisplayName); !s.ok()) return s;
  return json::GetString(v, "slug", a.Slug);
}

Result<IdentityConfig> DecodeIdentity(std::string_view bytes) {
  Result<nlohmann::json> doc = json::Decode(bytes);
  if (!doc.ok()) return std::move(doc).take_error();
  const nlohmann::json& v = *doc;
  IdentityConfig cfg;
  if (Status s = json::ExpectObject(v, "identity"); !s.ok()) return std::move(s).take_error();
  if (Status s = json::GetInt(v, "schema_version", cfg.SchemaVersion); !s.ok())
    return std::move(s).take_error();
  if (Status s = json::GetString(v, "user_nickname", cfg.UserNickname); !s.ok())
    return std::move(s).take_error();
  // A missing or null agents member leaves the map empty; any other value that is not an object is
  // a type error.
  auto it = v.is_object() ? v.find("agents") : v.end();
  if (v.is_object() && it != v.end() && !it->is_null()) {
    if (!it->is_object()) return json::TypeError("agents", "object", *it);
    for (auto e = it->begin(); e != it->end(); ++e) {
      AgentIdentity a;
      if (Status s = DecodeEntry(e.value(), a); !s.ok()) return std::move(s).take_error();
      // Entries land in a std::map keyed by role, so a later save lists the roles in byte order
      // whatever order the file had.
      cfg.Agents[e.key()] = std::move(a);
    }
  }
  return cfg;
}

}  // namespace

std::vector<std::string> KnownAgentIDs() {
  return std::vector<std::string>(kKnownAgentIDs.begin(), kKnownAgentIDs.end());
}

std::string identityPath(const std::string& root) {
  return path::Join({root, ".vorlane", "identity.json"});
}

Result<IdentityConfig> LoadIdentity(const std::string& root) {
  const std::string p = identityPath(root);
  Result<std::string> bytes = fs::ReadRegularFile(p);
  if (!bytes.ok()) {
    // A missing file is not an error: it gives an empty config whose schema version stays 0.
    if (bytes.error().Is(ErrorKind::kNotExist)) return IdentityConfig{};
    return Wrap("identity: falha ao ler " + p, std::move(bytes).take_error());
  }
  Result<IdentityConfig> cfg = DecodeIdentity(*bytes);
  if (!cfg.ok())
    return Wrap("identity: falha ao decodificar " + p, std::move(cfg).take_error());
  // Checked after decoding, so a file without schema_version, which decodes with version 0, is
  // refused like version 2.
  if (cfg->SchemaVersion != 1)
    return MakeError(fmt::format("identity: versao de schema nao suportada em {}: {} (esperado {})",
                                 p, cfg->SchemaVersion, 1));
  return cfg;
}

std::string EncodeIdentity(const IdentityConfig& cfg) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // Always written as 1, whatever cfg.SchemaVersion holds, so saving an empty config still
  // produces a file that loads.
  doc["schema_version"] = 1;
  if (!cfg.UserNickname.empty()) doc["user_nickname"] = cfg.UserNickname;
  if (!cfg.Agents.empty()) {
    nlohmann::ordered_json agents = nlohmann::ordered_json::object();
    for (const auto& [role, a] : cfg.Agents) {  // std::map: roles in byte order
      nlohmann::ordered_json e = nlohmann::ordered_json::object();
      e["display_name"] = a.DisplayName;
      e["slug"] = a.Slug;
      agents[role] = std::move(e);
    }
    doc["agents"] = std::move(agents);
  }
  return json::Write(doc, {.indent = true, .escape_html = true}) + "\n";
}

Status Save(const std::string& root, const IdentityConfig& cfg) {
  const std::string bytes = EncodeIdentity(cfg);
  // The root is resolved before the target path is built. An unresolvable root gives the refusal
  // naming the unresolved path, and nothing is written.
  Result<std::string> resolved = pathguard::ResolveRoot(root);
  if (!resolved.ok()) return pathguard::RefuseUnverifiableRoot(identityPath(root), resolved.error());
  const std::string target = identityPath(*resolved);
  // Mode 0600 for the file; the identity tests show that a .vorlane directory which is a symlink
  // is refused and nothing lands at its target.
  Status s = pathguard::GuardedWrite(*resolved, target, bytes, 0600);
  if (!s.ok())
    return Wrap("identity: falha ao gravar " + target, std::move(s).take_error());
  return Status::Ok();
}

Status ValidateIdentity(const IdentityConfig& cfg, const std::vector<std::string>& known) {
  // Maps each accepted slug to its role, so that the duplicate message can name both roles.
  std::map<std::string, std::string> seen;  // slug → role already accepted
  // The first failure wins, and the checks run in this order: role, display name, slug pattern,
  // duplicate, "-vl" suffix. Roles are visited in map order, so for a duplicate the role earlier
  // in byte order is named first.
  for (const auto& [role, a] : cfg.Agents) {
    bool is_known = false;
    // A linear scan; the role must equal an entry of `known` exactly.
    for (const std::string& k : known) is_known = is_known || k == role;
    if (!is_known)
      return MakeError(fmt::format(
          "identity: agente desconhecido {} nao esta na lista de agentes conhecidos",
          text::Quote(role)));
    if (a.DisplayName.empty())
      return MakeError(
          fmt::format("identity: display_name vazio para o agente {}", text::Quote(role)));
    if (!IsIdentitySlug(a.Slug))
      return MakeError(fmt::format("identity: slug invalido {} para o agente {} (esperado padrao {})",
                                   text::Quote(a.Slug), text::Quote(role), kIdentitySlugPattern));
    if (auto it = seen.find(a.Slug); it != seen.end())
      return MakeError(fmt::format("identity: slug duplicado {} entre os agentes {} e {}",
                                   text::Quote(a.Slug), text::Quote(it->second),
                                   text::Quote(role)));
    // "zeus-vl" matches the slug pattern, so the suffix needs its own check. The message suggests
    // the slug without its last three characters, here "zeus".
    if (a.Slug.ends_with("-vl"))
      return MakeError(fmt::format(
          "identity: slug {} do agente {} nao deve incluir o sufixo \"-vl\"; ele e acrescentado "
          "automaticamente (use {} em vez de {})",
          text::Quote(a.Slug), text::Quote(role), text::Quote(a.Slug.substr(0, a.Slug.size() - 3)),
          text::Quote(a.Slug)));
    seen[a.Slug] = role;
  }
  return Status::Ok();
}

std::optional<AgentIdentity> Lookup(const IdentityConfig& cfg, std::string_view role) {
  auto it = cfg.Agents.find(std::string(role));
  if (it == cfg.Agents.end()) return std::nullopt;
  return it->second;
}

// Slug "zeus" gives "zeus-vl"; this is why ValidateIdentity refuses slugs that already end in
// "-vl".
std::string AgentName(const AgentIdentity& id) { return id.Slug + "-vl"; }

}  // namespace vorlane::identity
