/*
 * Builds the artifact doctor's findings. RunDoctor plans every catalog artifact for each kind and
 * both scopes on every surface that can take it, asks the Manager to inspect those destinations,
 * and ClassifyDoctor pairs plans with inspections by position. Only three states become findings,
 * each with a ready install command as its remedy. Findings are sorted by destination and then by
 * claim fields, and DoctorFindingJSON gives their serialised form.
 */
#include "integrations/doctor.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "integrations/manifest.h"

namespace vorlane::integrations {

nlohmann::ordered_json DoctorFindingJSON(const DoctorFinding& f) {
  // ordered_json keeps insertion order, so output always lists "finding", "claim", "destination",
  // "remedy".
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["finding"] = f.FindingKind;
  j["claim"] = ClaimJSON(f.Claim);
  j["destination"] = f.Destination;
  j["remedy"] = f.Remedy;
  return j;
}

// Skips surfaces whose capability for the kind is unsupported or that have no path for this scope,
// and calls BuildPlans once for each remaining surface, limited to that target and surface.
Result<std::vector<PlannedArtifact>> doctorPlansForScope(const Catalog& catalog,
                                                         std::string_view kind,
                                                         std::string_view scope,
                                                         const identity::IdentityConfig& identity,
                                                         const std::string& project_root,
                                                         const AgentModels& agent_models) {
  std::vector<PlannedArtifact> out;
  // One request for the scope, its target and surface set per surface: the
  // identity and the models are copied once, not once per surface.
  PlanRequest req;
  req.Kind = std::string(kind);
  req.Scope = std::string(scope);
  req.Identity = identity;
  req.ProjectRoot = project_root;
  req.AgentModels = agent_models;
  for (const Target& target : catalog.Targets) {
    for (const Surface& surface : target.Surfaces) {
      if (surface.CapabilityFor(kind).SupportLevel == kUnsupported) continue;
      if (pathForScope(surface.PathsFor(kind), scope) == nullptr) continue;
      // Only the target and surface change between iterations; the rest of the request is reused.
      req.Targets = {target.ID};
      req.Surfaces = {{target.ID, surface.ID}};
      Result<std::vector<PlannedArtifact>> plans = BuildPlans(catalog, req);
      // The first BuildPlans failure aborts the whole result.
      if (!plans.ok()) return std::move(plans).take_error();
      for (PlannedArtifact& p : *plans) out.push_back(std::move(p));
    }
  }
  return out;
}

// Plans are gathered agents then skills, project then global. ClassifyDoctor pairs the i-th plan
// with the i-th inspection, so List is relied on to answer in plan order.
Result<std::vector<DoctorFinding>> RunDoctor(const Catalog& catalog, const Manager& manager,
                                             const AgentModels& agent_models,
                                             const identity::IdentityConfig& identity) {
  std::vector<PlannedArtifact> plans;
  for (std::string_view kind : {kAgents, kSkills}) {
    for (std::string_view scope : {"project", "global"}) {
      Result<std::vector<PlannedArtifact>> some =
          doctorPlansForScope(catalog, kind, scope, identity, manager.ProjectRoot, agent_models);
      if (!some.ok()) return std::move(some).take_error();
      for (PlannedArtifact& p : *some) plans.push_back(std::move(p));
    }
  }
  Result<std::vector<Inspection>> inspections = manager.List(plans);
  if (!inspections.ok()) return std::move(inspections).take_error();
  return ClassifyDoctor(plans, *inspections);
}

std::vector<DoctorFinding> ClassifyDoctor(const std::vector<PlannedArtifact>& plans,
                                          const std::vector<Inspection>& inspections) {
  std::vector<DoctorFinding> out;
  // Extra plans or inspections beyond the shorter list are ignored.
  const size_t n = std::min(plans.size(), inspections.size());
  for (size_t i = 0; i < n; ++i) {
    const Inspection& in = inspections[i];
    std::string_view kind;
    std::string_view why;
    // Not registered and current is an unregistered write; not registered and modified is unknown
    // content; registered, managed and modified is a hand modification. Every other combination,
    // such as outdated, not installed, or registered but not managed, gives no finding.
    if (!in.Registered && in.State == kCurrent) {
      kind = kFindingUnregisteredWrite;
      why =
          "adopts it — content already matches the catalog template, only the manifest entry "
          "is missing";
    } else if (!in.Registered && in.State == kModified) {
      kind = kFindingUnknownContent;
      why =
          "is ambiguous — content matches neither the catalog template nor a manifest entry, "
          "so install will refuse this destination with \"unmanaged artifact\"; if this file "
          "is yours, remove or move it; if it is vorlane's and it drifted from the catalog "
          "template, this replaces it";
    } else if (in.Registered && in.Managed && in.State == kModified) {
      kind = kFindingHandModified;
      why = "overwrites it with the catalog template — you will lose the hand edit";
    } else {
      continue;
    }
    const Claim& c = plans[i].Claim;
    DoctorFinding f;
    f.FindingKind = std::string(kind);
    f.Claim = c;
    f.Destination = in.Destination;
    // For example: "vorlane skills install --force --items plan --targets claude --scope project
    // # adopts it — …: /p/a". The surface is not part of the command.
    f.Remedy =
        fmt::format("vorlane {} install --force --items {} --targets {} --scope {}   # {}: {}",
                    c.Kind, c.Item, c.Target, c.Scope, why, in.Destination);
    out.push_back(std::move(f));
  }
  // std::tie builds a tuple of references, so the comparison orders by destination, then kind,
  // item, target, surface, scope and finding kind.
  auto key = [](const DoctorFinding& f) {
    return std::tie(f.Destination, f.Claim.Kind, f.Claim.Item, f.Claim.Target, f.Claim.Surface,
                    f.Claim.Scope, f.FindingKind);
  };
  // stable_sort keeps equal keys in classification order.
  std::stable_sort(out.begin(), out.end(),
                   [&](const DoctorFinding& a, const DoctorFinding& b) { return key(a) < key(b); });
  return out;
}

}  // namespace vorlane::integrations
