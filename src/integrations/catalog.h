#pragma once
// The integrations catalog: the agents and skills the program ships, the
// harness targets it knows, each target's surfaces, how each surface
// represents an agent and a skill, in which scopes and at which paths. It
// is the embedded, read-only file assets/catalog.json; every plan, report
// and installer step starts from a loaded Catalog.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::integrations {

/// The two item kinds, as they appear in plans, claims and the manifest.
inline constexpr std::string_view kAgents = "agents";
inline constexpr std::string_view kSkills = "skills";

/// The support levels of a capability.
inline constexpr std::string_view kNative = "native";
inline constexpr std::string_view kFallback = "fallback";
inline constexpr std::string_view kUnsupported = "unsupported";
inline constexpr std::string_view kLegacy = "legacy";

/// An agent or a skill. All four texts are required.
struct Item {
  std::string ID;
  std::string Name;         ///< display name ("Architect")
  std::string Description;
  std::string Asset;        ///< embedded path of its text, under assets/agents/ or assets/skills/
};

/// How a surface installs one kind.
struct Capability {
  std::string SupportLevel;            ///< native, fallback, unsupported or legacy
  std::string Representation;          ///< the file form the renderer produces
  std::string FallbackRepresentation;  ///< a human description of a fallback's substitute form
};

/// A surface's capabilities for both kinds.
struct Capabilities {
  Capability Agents;
  Capability Skills;
};

/// One destination template of a kind in one scope.
struct InstallPath {
  std::string Scope;      ///< "global" or "project"
  std::string Path;       ///< holds "{{id}}"; global ones begin "~/", project ones are relative
  std::string Extension;  ///< ".md", ".agent.md", ...
  std::map<std::string, std::string> Frontmatter;  ///< kept as declared; read by nothing
};

/// A surface's install paths for both kinds.
struct TargetPaths {
  std::vector<InstallPath> Agents;
  std::vector<InstallPath> Skills;
};

/// A product or mode of a harness target.
struct Surface {
  std::string ID;  ///< unique within its target
  std::string Name;
  std::vector<std::string> Scopes;
  integrations::Capabilities Capabilities;
  TargetPaths Paths;

  /// The capability for `kind`: the skills' for "skills", the agents'
  /// otherwise.
  const Capability& CapabilityFor(std::string_view kind) const;
  /// The install paths for `kind`, chosen the same way.
  const std::vector<InstallPath>& PathsFor(std::string_view kind) const;
};

/// Another file a harness reads (hook settings, instruction files);
/// validated and otherwise read by nothing.
struct AuxiliaryArtifact {
  std::string ID;
  std::string Surface;  ///< a surface id of the same target, or empty
  std::string Scope;
  std::string Path;
  std::string Purpose;
  bool Required = false;
};

/// A harness.
struct Target {
  std::string ID;
  std::string Name;
  std::vector<integrations::Surface> Surfaces;
  std::vector<AuxiliaryArtifact> AuxiliaryArtifacts;
};

/// The whole catalog; lists keep the document's order, which is the order
/// every later step visits them in. Freely copyable.
struct Catalog {
  std::string Version;
  std::vector<Item> Agents;
  std::vector<Item> Skills;
  std::vector<Target> Targets;

  /// The first failure of the catalog's checks, in their fixed order.
  Status ValidateCatalog() const;
  /// The agents for "agents", the skills for "skills", nothing otherwise.
  std::span<const Item> Items(std::string_view kind) const;
  /// The first item of `kind` whose id is exactly `id`, or null.
  const Item* FindItem(std::string_view kind, std::string_view id) const;
  /// The first target whose id is exactly `id`, or null.
  const Target* FindTarget(std::string_view id) const;
};

/// The embedded catalog, read and validated on every call (nothing is
/// cached). Errors: "read embedded integration catalog: %w", and those of
/// ParseCatalog.
Result<Catalog> LoadCatalog();

/// Strictly decodes `bytes` (a key that names no field is an error; only the
/// first JSON value is read), then validates. Decoding errors read "decode
/// integration catalog: %w".
Result<Catalog> ParseCatalog(std::string_view bytes);

/// The embedded file at `path`, or "open <path>: file does not exist"
/// (kNotExist).
Result<std::string_view> openEmbedded(std::string_view path);

/// The embedded text of `item`, or "read asset %q: %w".
Result<std::string_view> ReadAsset(const Item& item);

}  // namespace vorlane::integrations
