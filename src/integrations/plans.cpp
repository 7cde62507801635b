/*
 * Builds install plans in memory. It selects items and targets, picks each target's surfaces,
 * finds the install path for the scope and renders every item for each. Markdown agents get the
 * project's third-party reference block. Each plan carries legacy digests looked up in a
 * replaceable global table. Helpers resolve a target's default surface and the directory that
 * holds its global items.
 */
#include "integrations/plans.h"

#include <fmt/format.h>

#include "base/text.h"
#include "integrations/render.h"
#include "thirdparty/references.h"

namespace vorlane::integrations {

// Null stands for an empty table: LegacyHashes then returns no digests for any key.
const LegacyHashTable* legacyHashTable = nullptr;

// The target comes first, then surface, scope, kind and item, each preceded by one NUL byte. For
// codex, cli, project, agents, architect that gives 5+1+3+1+7+1+6+1+9 = 34 bytes.
std::string legacyHashKey(const integrations::Claim& c) {
  std::string key = c.Target;
  for (const std::string* part : {&c.Surface, &c.Scope, &c.Kind, &c.Item}) {
    key.push_back('\0');
    key += *part;
  }
  return key;
}

std::vector<std::string> LegacyHashes(std::string_view key) {
  if (legacyHashTable == nullptr) return {};
  // The table's std::less<> comparator lets find take the string_view without building a
  // std::string.
  auto it = legacyHashTable->find(key);
  if (it == legacyHashTable->end()) return {};
  return it->second;
}

Result<std::vector<Item>> selectedItems(const Catalog& catalog, std::string_view kind,
                                        const std::vector<std::string>& ids) {
  std::span<const Item> all = catalog.Items(kind);
  // Empty ids select every item of the kind in catalog order; otherwise the requested order is
  // kept, duplicates included.
  if (ids.empty()) return std::vector<Item>(all.begin(), all.end());
  std::vector<Item> out;
  for (const std::string& id : ids) {
    const Item* item = catalog.FindItem(kind, id);
    // The first unknown id ends the selection with an error.
    if (item == nullptr) return MakeError(fmt::format("unknown {} item {}", kind, text::Quote(id)));
    out.push_back(*item);
  }
  return out;
}

Result<std::vector<const Target*>> selectedTargets(const Catalog& catalog,
                                                   const std::vector<std::string>& ids) {
  std::vector<const Target*> out;
  if (ids.empty()) {
    // The pointers refer into catalog.Targets and stay valid only while that catalog lives
    // unchanged.
    for (const Target& t : catalog.Targets) out.push_back(&t);
    return out;
  }
  for (const std::string& id : ids) {
    const Target* t = catalog.FindTarget(id);
    if (t == nullptr) return MakeError(fmt::format("unknown target {}", text::Quote(id)));
    out.push_back(t);
  }
  return out;
}

Result<std::vector<const Surface*>> selectedSurfaces(std::string_view kind,
                                                     std::string_view explicit_surface,
                                                     bool all_surfaces, const Target& target) {
  if (!explicit_surface.empty()) {
    // An explicit surface is taken whatever its support level, including legacy and unsupported.
    for (const Surface& s : target.Surfaces)
      if (s.ID == explicit_surface) return std::vector<const Surface*>{&s};
    return MakeError(fmt::format("unknown surface {} for target {}", text::Quote(explicit_surface),
                                 target.ID));
  }
  std::vector<const Surface*> out;
  if (all_surfaces) {
    for (const Surface& s : target.Surfaces) out.push_back(&s);
    return out;
  }
  // Without an explicit surface or all_surfaces, exactly one surface is chosen or an error
  // returned.
  if (const Surface* s = defaultSurface(target, kind)) return std::vector<const Surface*>{s};
  return MakeError(fmt::format("target {} has no supported {} surface", target.ID, kind));
}

const Surface* defaultSurface(const Target& target, std::string_view kind) {
  for (const Surface& s : target.Surfaces) {
    const std::string& level = s.CapabilityFor(kind).SupportLevel;
    // The first surface in catalog order wins; fallback and native qualify, legacy and unsupported
    // do not.
    if (level != kLegacy && level != kUnsupported) return &s;
  }
  return nullptr;
}

Result<DefaultInstall> defaultInstall(const Catalog& catalog, std::string_view target_id,
                                      std::string_view kind, std::string_view scope) {
  const Target* target = catalog.FindTarget(target_id);
  if (target == nullptr) return MakeError(fmt::format("unknown target {}", text::Quote(target_id)));
  // With no explicit surface and all_surfaces false, selectedSurfaces returns one surface or an
  // error, so front() below has an element.
  Result<std::vector<const Surface*>> surfaces = selectedSurfaces(kind, "", false, *target);
  if (!surfaces.ok()) return std::move(surfaces).take_error();
  const Surface* surface = surfaces->front();
  // `install` is null when the surface has no path for this scope; callers must check it.
  return DefaultInstall{target, surface, pathForScope(surface->PathsFor(kind), scope)};
}

// For "a/b/x-{{id}}/c.md" the segments are a, b, x-{{id}}, c.md; the third holds "{{id}}", so the
// first two join to "a/b".
std::string truncateBeforeIDSegment(std::string_view path) {
  std::vector<std::string> segments = text::Split(path, "/");
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].find("{{id}}") == std::string::npos) continue;
    segments.resize(i);
    return text::Join(segments, "/");
  }
  return std::string(path);
}

const InstallPath* pathForScope(const std::vector<InstallPath>& paths, std::string_view scope) {
  for (const InstallPath& p : paths)
    if (p.Scope == scope) return &p;
  return nullptr;
}

bool isMarkdownRepresentation(std::string_view rep) {
  // Anything other than these three names counts as Markdown.
  return rep != "agent-json" && rep != "cli-agent-json" && rep != "custom-agent-toml";
}

Result<std::vector<PlannedArtifact>> BuildPlans(const Catalog& catalog, const PlanRequest& req) {
  Result<std::vector<Item>> items = selectedItems(catalog, req.Kind, req.Items);
  if (!items.ok()) return std::move(items).take_error();
  Result<std::vector<const Target*>> targets = selectedTargets(catalog, req.Targets);
  if (!targets.ok()) return std::move(targets).take_error();

  std::vector<PlannedArtifact> plans;
  // Plans come out target by target, then surface by surface, then item by item; tests index
  // results by this order.
  for (const Target* target : *targets) {
    auto explicit_surface = req.Surfaces.find(target->ID);
    Result<std::vector<const Surface*>> surfaces = selectedSurfaces(
        req.Kind, explicit_surface == req.Surfaces.end() ? "" : explicit_surface->second,
        req.AllSurfaces, *target);
    if (!surfaces.ok()) return std::move(surfaces).take_error();

    for (const Surface* surface : *surfaces) {
      const Capability& capability = surface->CapabilityFor(req.Kind);
      // Unsupported surfaces are reachable here only through an explicit surface or all_surfaces,
      // and are skipped without error.
      if (capability.SupportLevel == kUnsupported) continue;
      const InstallPath* install = pathForScope(surface->PathsFor(req.Kind), req.Scope);
      // A surface without a path for the scope is an error, not a skip.
      if (install == nullptr)
        return MakeError(fmt::format("target {} surface {} does not support {} scope", target->ID,
                                     surface->ID, req.Scope));

      for (const Item& item : *items) {
        Result<std::string_view> asset = ReadAsset(item);
        if (!asset.ok()) return std::move(asset).take_error();
        RenderInput in{.Kind = req.Kind,
                       .Capability = capability,
                       .Asset = *asset,
                       .Identity = req.Identity,
                       .TargetID = target->ID};
        Result<std::string> content = Render(item, in, req.AgentModels);
        if (!content.ok()) return std::move(content).take_error();
        // The reference block is Markdown: appended to a JSON or TOML agent
        // it would leave a file that no harness parses.
        if (req.Kind == kAgents && !req.ProjectRoot.empty() &&
            isMarkdownRepresentation(capability.Representation)) {
          Result<std::string> with_refs = thirdparty::ApplyThirdPartyReferences(
              req.ProjectRoot, *content, target->ID, item.ID);
          if (!with_refs.ok()) return std::move(with_refs).take_error();
          content = std::move(with_refs);
        }
        PlannedArtifact a;
        a.Claim = integrations::Claim{target->ID, surface->ID, req.Scope, req.Kind, item.ID, ""};
        // Every "{{id}}" in the install path is replaced by the item id.
        a.Destination = text::ReplaceAll(install->Path, "{{id}}", item.ID);
        a.Content = std::move(*content);
        a.CatalogVersion = catalog.Version;
        a.SupportLevel = capability.SupportLevel;
        // Looked up by this exact claim, so a different scope or surface finds no digests.
        a.LegacyHashes = LegacyHashes(legacyHashKey(a.Claim));
        plans.push_back(std::move(a));
      }
    }
  }
  return plans;
}

Result<std::string> GlobalGroupPath(const Catalog& catalog, std::string_view target_id,
                                    std::string_view kind) {
  Result<DefaultInstall> d = defaultInstall(catalog, target_id, kind, "global");
  if (!d.ok()) return std::move(d).take_error();
  if (d->install == nullptr)
    return MakeError(fmt::format("target {} has no global {} path", target_id, kind));
  // The group directory is the global path cut before its id segment, e.g. "~/.claude/agents" for
  // claude's agents.
  return truncateBeforeIDSegment(d->install->Path);
}

}  // namespace vorlane::integrations
