#pragma once
// The user's agent identity: per role a display name and a slug, and an
// optional nickname by which the agents address the user. Kept for every
// project in <home>/.vorlane/identity.json.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::identity {

/// One role's personal name.
struct AgentIdentity {
  std::string DisplayName;  ///< shown to people; may hold accents and blanks
  std::string Slug;         ///< matches kIdentitySlugPattern, without the "-vl" suffix
  bool operator==(const AgentIdentity&) const = default;
};

/// The identity file's record. No agents means no identity: agents keep
/// their catalog names.
struct IdentityConfig {
  int64_t SchemaVersion = 0;  ///< 1 in every valid file
  std::string UserNickname;   ///< how agents address the user; may be empty
  std::map<std::string, AgentIdentity> Agents;  ///< keyed by role id
  bool operator==(const IdentityConfig&) const = default;
};

/// The twelve role ids in their fixed order (the order of the identity
/// wizard and of confirmation summaries).
inline constexpr std::array<std::string_view, 12> kKnownAgentIDs = {
    "architect", "backend", "frontend", "qa",           "infra", "security",
    "dba",       "ux",      "code-quality", "data",     "iac",   "tooling"};

/// kKnownAgentIDs as a list, for callers that validate against it.
std::vector<std::string> KnownAgentIDs();

/// The slug rule: runs of lower-case ASCII letters and digits joined by
/// single dashes. Its text appears in validation messages.
inline constexpr std::string_view kIdentitySlugPattern = "^[a-z0-9]+(-[a-z0-9]+)*$";

/// True when `slug` matches kIdentitySlugPattern.
constexpr bool IsIdentitySlug(std::string_view slug) {
  // No empty run, so no leading, trailing or doubled dash.
  if (slug.empty()) return false;
  bool after_dash = true;
  for (char c : slug) {
    if (c == '-') {
      if (after_dash) return false;
      after_dash = true;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      after_dash = false;
    } else {
      return false;
    }
  }
  return !after_dash;
}

/// `<root>/.vorlane/identity.json`; callers pass the home directory.
std::string identityPath(const std::string& root);

/// Reads the identity file under `root`. A missing file gives an empty
/// config (schema 0, no agents). Errors: "identity: falha ao ler %s: %w",
/// "identity: falha ao decodificar %s: %w", "identity: versao de schema nao
/// suportada em %s: %d (esperado %d)". Unknown keys are ignored and the
/// entries are not validated.
Result<IdentityConfig> LoadIdentity(const std::string& root);

/// The file bytes of `cfg` with schema version 1: two-space JSON, keys
/// schema_version, user_nickname (left out when empty), agents (left out
/// when empty; roles sorted, each display_name then slug), <, > and &
/// escaped, one final line feed.
std::string EncodeIdentity(const IdentityConfig& cfg);

/// Writes the identity file under `root` (mode 0600, missing directories
/// 0700) through the guarded writer; a failed write leaves the earlier file
/// as it was. Does not validate: callers run ValidateIdentity first. An
/// unresolvable root gives the unverifiable-root refusal; a failed write
/// "identity: falha ao gravar %s: %w".
Status Save(const std::string& root, const IdentityConfig& cfg);

/// The first problem of `cfg` against the role ids `known`: an unknown
/// role, an empty display name, a slug outside the pattern, a slug held by
/// two roles, or a slug ending in "-vl". The nickname and schema version
/// are not checked; no agents is valid.
Status ValidateIdentity(const IdentityConfig& cfg, const std::vector<std::string>& known);

/// The entry of `role`, when the config has one.
std::optional<AgentIdentity> Lookup(const IdentityConfig& cfg, std::string_view role);

/// The installed agent's name for an identity entry: its slug and "-vl".
std::string AgentName(const AgentIdentity& id);

}  // namespace vorlane::identity
