// The catalog's checks. Each stops at the first failure; the order of the
// checks is part of what callers see.
#include <fmt/format.h>

#include <set>

#include "base/path.h"
#include "base/text.h"
#include "integrations/catalog.h"

namespace vorlane::integrations {

namespace {

using text::Quote;

// Only these two scope names are accepted for surfaces and auxiliary artifacts.
bool IsScope(std::string_view s) { return s == "global" || s == "project"; }

bool validSupportLevel(std::string_view level) {
  return level == kNative || level == kFallback || level == kUnsupported || level == kLegacy;
}

// A relative path that is already in its cleaned form and stays beneath
// its base.
bool safeAssetPath(std::string_view p) {
  // Comparing with the cleaned form rejects any "." or ".." step; for example
  // "assets/agents/../agents/architect.md" cleans to "assets/agents/architect.md" and so fails,
  // and a leading "/" or "../" would leave the base.
  return p == path::Clean(p) && !p.starts_with("/") && !p.starts_with("../");
}

// Checks run in a fixed order: empty or backslash first, then the scope's prefix rule, then the
// safety of the rest. So "~/.claude/a/{{id}}.md" in project scope is reported as needing to be
// relative before any other check.
Status validateInstallPath(std::string_view scope, std::string_view p) {
  if (p.empty() || p.find('\\') != std::string_view::npos)
    return MakeError(fmt::format("invalid destination {}", Quote(p)));
  std::string_view checked = p;
  if (scope == "global") {
    if (!p.starts_with("~/"))
      return MakeError(fmt::format("global destination {} must start with ~/", Quote(p)));
    // Drops "~/" so the rest is checked as a path relative to home; "~//.claude/{{id}}.md" leaves
    // "/.claude/{{id}}.md", which the rooted check below rejects.
    checked.remove_prefix(2);
  } else if (p.starts_with("~/") || p.starts_with("/")) {
    return MakeError(fmt::format("project destination {} must be relative", Quote(p)));
  }
  // ".." alone and a rooted rest ("~//x") leave the scope root as well.
  if (checked == "." || checked == ".." || checked != path::Clean(checked) ||
      checked.starts_with("../") || checked.starts_with("/"))
    return MakeError(fmt::format("unsafe destination {}", Quote(p)));
  return Status::Ok();
}

// For each item, in order: the four required fields, a unique id within this kind, an asset under
// "assets/<kind>/" in cleaned form, then an asset that is actually embedded. The first failing
// item ends the check.
Status validateItems(const std::vector<Item>& items, std::string_view kind) {
  std::set<std::string> seen;
  const std::string folder = "assets/" + std::string(kind) + "/";
  for (const Item& item : items) {
    if (item.ID.empty() || item.Name.empty() || item.Description.empty() || item.Asset.empty())
      return MakeError(fmt::format("{} item id, name, description and asset are required", kind));
    // insert reports false for an id already seen in this kind.
    if (!seen.insert(item.ID).second)
      return MakeError(fmt::format("duplicate {} item id {}", kind, Quote(item.ID)));
    if (!item.Asset.starts_with(folder) || !safeAssetPath(item.Asset))
      return MakeError(fmt::format("{} item {} has invalid asset path {}", kind, Quote(item.ID),
                                   Quote(item.Asset)));
    // The open error keeps its text under a prefix naming kind, id and asset, giving "agents item
    // "architect" asset "…": open …: file does not exist".
    if (Result<std::string_view> bytes = openEmbedded(item.Asset); !bytes.ok())
      return Wrap(fmt::format("{} item {} asset {}", kind, Quote(item.ID), Quote(item.Asset)),
                  std::move(bytes).take_error());
  }
  return Status::Ok();
}

// Unsupported needs nothing more; every other valid level needs a representation, and fallback
// also needs a fallback representation.
Status validateCapability(std::string_view kind, const Capability& c) {
  if (!validSupportLevel(c.SupportLevel))
    return MakeError(fmt::format("{} support_level {} is invalid", kind, Quote(c.SupportLevel)));
  if (c.SupportLevel != kUnsupported && c.Representation.empty())
    return MakeError(fmt::format("{} representation is required", kind));
  if (c.SupportLevel == kFallback && c.FallbackRepresentation.empty())
    return MakeError(
        fmt::format("{} fallback representation is required for non-native capability", kind));
  return Status::Ok();
}

// Both kinds' capabilities are checked before any path, so a bad skills support level is reported
// ahead of an agents path problem.
Status validateSurface(const Surface& s) {
  std::set<std::string> scopes;
  for (const std::string& scope : s.Scopes) {
    if (!IsScope(scope)) return MakeError(fmt::format("unsupported scope {}", Quote(scope)));
    if (!scopes.insert(scope).second)
      return MakeError(fmt::format("duplicate scope {}", Quote(scope)));
  }
  // Reached when the scope list is empty; duplicates and unknown names have already returned
  // above.
  if (scopes.empty()) return MakeError("at least one scope is required");

  for (std::string_view kind : {kAgents, kSkills})
    if (Status st = validateCapability(kind, s.CapabilityFor(kind)); !st.ok()) return st;

  // Shared by agents and skills but rebuilt for each surface, so two kinds may not share a
  // destination in one scope, while two surfaces may.
  std::set<std::pair<std::string, std::string>> declared;  // (scope, path) of either kind
  for (std::string_view kind : {kAgents, kSkills}) {
    const bool unsupported = s.CapabilityFor(kind).SupportLevel == kUnsupported;
    const std::vector<InstallPath>& paths = s.PathsFor(kind);
    // Paths are required exactly when the capability is supported, and forbidden when it is not.
    if (paths.empty() && !unsupported)
      return MakeError(fmt::format("{} path is required", kind));
    if (!paths.empty() && unsupported)
      return MakeError(fmt::format("unsupported {} capability cannot declare paths", kind));
    for (const InstallPath& p : paths) {
      // The scope is checked before the path's shape, so a global path on a project-only surface
      // fails here.
      if (!scopes.contains(p.Scope))
        return MakeError(fmt::format("{} path uses undeclared scope {}", kind, Quote(p.Scope)));
      // In fmt, "{{{{id}}}}" prints the literal "{{id}}".
      if (p.Extension.empty() || p.Path.find("{{id}}") == std::string::npos)
        return MakeError(fmt::format("{} path {} requires extension and {{{{id}}}} placeholder",
                                     kind, Quote(p.Path)));
      // The prefix yields messages such as "agents path: global destination … must start with ~/".
      if (Status st = validateInstallPath(p.Scope, p.Path); !st.ok())
        return Wrap(fmt::format("{} path", kind), std::move(st).take_error());
      if (!declared.insert({p.Scope, p.Path}).second)
        return MakeError(fmt::format("duplicate install path {} for scope {}", Quote(p.Path),
                                     Quote(p.Scope)));
    }
  }
  return Status::Ok();
}

// Surfaces are checked first because the auxiliary artifacts loop below needs their collected ids
// to resolve each artifact's surface.
Status validateTarget(const Target& t) {
  if (t.Surfaces.empty()) return MakeError("at least one surface is required");
  std::set<std::string> surfaces;
  for (const Surface& s : t.Surfaces) {
    if (s.ID.empty() || s.Name.empty()) return MakeError("surface id and name are required");
    if (!surfaces.insert(s.ID).second)
      return MakeError(fmt::format("duplicate surface id {}", Quote(s.ID)));
    if (Status st = validateSurface(s); !st.ok())
      return Wrap(fmt::format("surface {}", Quote(s.ID)), std::move(st).take_error());
  }
  std::set<std::string> aux;
  for (const AuxiliaryArtifact& a : t.AuxiliaryArtifacts) {
    if (a.ID.empty() || a.Purpose.empty())
      return MakeError("auxiliary artifact id and purpose are required");
    if (!aux.insert(a.ID).second)
      return MakeError(fmt::format("duplicate auxiliary artifact id {}", Quote(a.ID)));
    // An empty surface binds the artifact to no surface and is allowed.
    if (!a.Surface.empty() && !surfaces.contains(a.Surface))
      return MakeError(fmt::format("auxiliary artifact {} uses undeclared surface {}", Quote(a.ID),
                                   Quote(a.Surface)));
    if (!IsScope(a.Scope))
      return MakeError(fmt::format("auxiliary artifact {} uses unsupported scope {}", Quote(a.ID),
                                   Quote(a.Scope)));
    // Artifact paths follow the same scope and safety rules as install paths, but need no {{id}}
    // placeholder or extension.
    if (Status st = validateInstallPath(a.Scope, a.Path); !st.ok())
      return Wrap(fmt::format("auxiliary artifact {}", Quote(a.ID)), std::move(st).take_error());
  }
  return Status::Ok();
}

}  // namespace

// Runs in a fixed order: version, each kind's items, ids shared across kinds, then targets. The
// first failure is returned.
Status Catalog::ValidateCatalog() const {
  // A version made only of whitespace, such as " \t", counts as missing.
  if (text::TrimSpace(Version).empty()) return MakeError("integration catalog version is required");
  if (Status s = validateItems(Agents, kAgents); !s.ok()) return s;
  if (Status s = validateItems(Skills, kSkills); !s.ok()) return s;

  // validateItems already rejects duplicates within a kind, so a repeated id here comes from the
  // other kind; "qa" among the skills reports "in agents and skills", because agents are recorded
  // first.
  std::map<std::string, std::string_view> kind_of;  // id → the kind that holds it first
  for (std::string_view kind : {kAgents, kSkills}) {
    for (const Item& item : Items(kind)) {
      auto [it, fresh] = kind_of.emplace(item.ID, kind);
      if (!fresh && it->second != kind)
        return MakeError(fmt::format("duplicate item id {} in {} and {}", Quote(item.ID),
                                     it->second, kind));
    }
  }

  std::set<std::string> targets;
  for (const Target& t : Targets) {
    // Target ids are unique across the catalog; their contents are checked by validateTarget.
    if (t.ID.empty() || t.Name.empty()) return MakeError("target id and name are required");
    if (!targets.insert(t.ID).second)
      return MakeError(fmt::format("duplicate target id {}", Quote(t.ID)));
    if (Status s = validateTarget(t); !s.ok())
      return Wrap(fmt::format("target {}", Quote(t.ID)), std::move(s).take_error());
  }
  return Status::Ok();
}

}  // namespace vorlane::integrations
