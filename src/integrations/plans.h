#pragma once
// Install plans: one request (these agents or skills, into these targets,
// in this scope) turned into the exact files to produce, rendered and
// claimed. Planning writes nothing; the installer resolves the
// destinations and writes what is planned.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "identity/identity.h"
#include "integrations/catalog.h"
#include "integrations/claim.h"
#include "integrations/models.h"

namespace vorlane::integrations {

/// What to plan.
struct PlanRequest {
  std::string Kind;                  ///< "agents" or "skills"
  std::vector<std::string> Targets;  ///< target ids in the order wanted; empty: all, in catalog order
  std::vector<std::string> Items;    ///< item ids in the order wanted; empty: all of the kind
  std::string Scope;                 ///< "project" or "global"
  std::map<std::string, std::string> Surfaces;  ///< an explicit surface per target id
  bool AllSurfaces = false;          ///< every surface of a target without an explicit one
  identity::IdentityConfig Identity;  ///< may be empty
  std::string ProjectRoot;           ///< whose reference registry applies to agents; empty: none
  integrations::AgentModels AgentModels;  ///< the scope's configured models; may be empty
};

/// One file to produce.
struct PlannedArtifact {
  integrations::Claim Claim;       ///< the claim's origin is left empty
  std::string Destination;         ///< the install path with the item id; "~/..." or relative
  std::string Content;             ///< the rendered file, with the reference block for agents
  std::string CatalogVersion;
  std::string SupportLevel;        ///< native, fallback or legacy
  std::vector<std::string> LegacyHashes;  ///< digests of files earlier releases wrote there
};

/// Digests (64 lower-case hex) of files that earlier releases wrote, keyed
/// by the claim's target, surface, scope, kind and item joined by NUL
/// bytes. This build knows none.
using LegacyHashTable = std::map<std::string, std::vector<std::string>, std::less<>>;

/// The table LegacyHashes reads; null means empty. Replaceable (tests put
/// their own in place), never changed while plans are built.
extern const LegacyHashTable* legacyHashTable;

/// The NUL-joined key of a claim (its origin left out).
std::string legacyHashKey(const integrations::Claim& c);

/// A copy of the digests for `key`; empty when none.
std::vector<std::string> LegacyHashes(std::string_view key);

/// For every selected target, surface and item, in that order, one planned
/// artifact; the first error ends planning and nothing is returned. Surfaces
/// whose capability for the kind is unsupported are skipped. Errors:
/// "unknown target %q", "unknown %s item %q", "unknown surface %q for target
/// %s", "target %s has no supported %s surface", "target %s surface %s does
/// not support %s scope", and those of reading, rendering and the reference
/// registry.
Result<std::vector<PlannedArtifact>> BuildPlans(const Catalog& catalog, const PlanRequest& req);

/// The user-level directory of a target's default surface for `kind`
/// ("~/.claude/agents"). Errors: "unknown target %q", "target %s has no
/// supported %s surface", "target %s has no global %s path".
Result<std::string> GlobalGroupPath(const Catalog& catalog, std::string_view target_id,
                                    std::string_view kind);

/// The items of `kind` for `ids` (all of the kind, in catalog order, when
/// empty); duplicates kept. Error: "unknown %s item %q".
Result<std::vector<Item>> selectedItems(const Catalog& catalog, std::string_view kind,
                                        const std::vector<std::string>& ids);

/// The targets for `ids` (all when empty); duplicates kept. Error: "unknown
/// target %q".
Result<std::vector<const Target*>> selectedTargets(const Catalog& catalog,
                                                   const std::vector<std::string>& ids);

/// The surfaces of `target` to plan: the explicit one (whatever its
/// support), else all with `all_surfaces`, else the first whose capability
/// for `kind` is neither legacy nor unsupported. Errors: "unknown surface %q
/// for target %s", "target %s has no supported %s surface".
Result<std::vector<const Surface*>> selectedSurfaces(std::string_view kind,
                                                     std::string_view explicit_surface,
                                                     bool all_surfaces, const Target& target);

/// The first surface of `target` whose capability for `kind` is neither
/// legacy nor unsupported, or null.
const Surface* defaultSurface(const Target& target, std::string_view kind);

/// A target's default surface for a kind and that surface's first install
/// path for a scope.
struct DefaultInstall {
  const Target* target = nullptr;
  const Surface* surface = nullptr;
  const InstallPath* install = nullptr;  ///< null when the surface has none for the scope
};

/// The default install of `target_id` for `kind` in `scope`. Errors: "unknown
/// target %q", "target %s has no supported %s surface".
Result<DefaultInstall> defaultInstall(const Catalog& catalog, std::string_view target_id,
                                      std::string_view kind, std::string_view scope);

/// The directory part of a path template before its first segment holding
/// "{{id}}" ("" when the first does); the path itself when none holds it.
std::string truncateBeforeIDSegment(std::string_view path);

/// The first install path of `scope`, or null.
const InstallPath* pathForScope(const std::vector<InstallPath>& paths, std::string_view scope);

/// True for the agent forms that are Markdown (the reference block of
/// third-party skills can be appended to them); false for the JSON and TOML
/// forms.
bool isMarkdownRepresentation(std::string_view representation);

}  // namespace vorlane::integrations
