// Resolving a planned artifact's destination and classifying what lies there.
#include <fmt/format.h>

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "integrations/installer.h"
#include "integrations/sha256.h"
#include "pathguard/anchored.h"
#include "pathguard/guard.h"

namespace vorlane::integrations {

// inspectResolved compares digests as exact strings, so a manifest digest must be in this
// lower-case form to match.
std::string contentHash(std::string_view bytes) { return sha256Hex(bytes); }

bool matchesLegacyHash(const PlannedArtifact& plan, std::string_view digest) {
  // Only legacy digests are compared ignoring case; an upper-case legacy hash still marks a file
  // outdated.
  for (const std::string& legacy : plan.LegacyHashes)
    if (text::EqualFold(digest, legacy)) return true;
  return false;
}

bool holdsClaim(const ManifestArtifact& entry, const Claim& claim) {
  for (const Claim& c : entry.Claims)
    if (c == claim) return true;
  return false;
}

Result<Manager> integrationsManager() {
  // Either lookup's error is returned unchanged, and Warn stays empty, so no warnings are shown.
  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return std::move(wd).take_error();
  Result<std::string> home = runenv::homeDir();
  if (!home.ok()) return std::move(home).take_error();
  Manager m;
  m.ProjectRoot = std::move(wd).value();
  m.Home = std::move(home).value();
  return m;
}

Result<ResolvedDestination> Manager::resolve(const PlannedArtifact& plan) const {
  const std::string& dest = plan.Destination;
  const std::string& scope = plan.Claim.Scope;
  if (dest.find('\0') != std::string::npos) return MakeError("destination contains NUL");
  if (scope != "project" && scope != "global")
    return MakeError(fmt::format("unsupported scope {}", text::Quote(scope)));
  const std::string& given_root = scope == "project" ? ProjectRoot : Home;
  if (given_root.empty()) return MakeError(fmt::format("{} root is required", scope));
  // The root is made absolute, so the target and the manifest path both come out absolute even for
  // a relative root.
  Result<std::string> abs_root = path::Abs(given_root);
  if (!abs_root.ok()) return std::move(abs_root).take_error();
  const std::string& root = *abs_root;

  auto unsafe = [&] { return MakeError(fmt::format("unsafe destination {}", text::Quote(dest))); };
  std::string target;
  // "~/" is accepted only for the global scope and is joined to Home without its prefix;
  // "~/../a.md" passes this branch and is stopped later by the Beneath check.
  if (dest.compare(0, 2, "~/") == 0) {
    if (scope != "global") return MakeError("home destination requires global scope");
    target = path::Join(root, std::string_view(dest).substr(2));
  } else if (pathguard::IsAnchored(dest) || dest.compare(0, 1, "/") == 0) {
    // Drive-letter and UNC forms mean another volume: never a place here.
    if (dest.compare(0, 1, "/") != 0) return unsafe();
    // An absolute POSIX path is only cleaned here; whether it really lies under the root is left
    // to Beneath, which also refuses the root itself.
    target = path::Clean(dest);
  } else {
    // A relative destination must already be clean: "./a.md", "a//b.md" and "a/../b.md" differ
    // from their cleaned form, and "." and a leading "../" are refused outright. A bare ".." gets
    // through and is refused by Beneath as outside.
    if (path::Clean(dest) != dest || dest == "." || dest.compare(0, 3, "../") == 0) return unsafe();
    target = path::Join(root, dest);
  }
  if (!pathguard::Beneath(root, target))
    return MakeError(fmt::format("destination {} is outside {} root", text::Quote(dest), scope));
  // The target and the manifest path both go through the path guard, so a link anywhere on either
  // path fails the resolve even when the other path is plain.
  if (Status s = pathguard::RejectAndReport(root, target); !s.ok())
    return std::move(s).take_error();
  std::string manifest = ManifestPath(root);
  if (Status s = pathguard::RejectAndReport(root, manifest); !s.ok())
    return std::move(s).take_error();
  return ResolvedDestination{std::move(target), std::move(manifest)};
}

std::string Manager::tildeAbbrev(std::string_view p) const {
  // Home is tested before the project root, so a project inside home shows as "~/proj/...".
  // Appending "/" to the prefix stops "/h/meat" from matching home "/h/me", and the project root
  // on its own is not shortened. For example, home "/h/me/" cleans to "/h/me", so
  // "/h/me/.claude/a.md" becomes "~/.claude/a.md".
  std::string cleaned = path::Clean(p);
  std::string out;
  const std::string home = Home.empty() ? "" : path::Clean(Home);
  const std::string root = ProjectRoot.empty() ? "" : path::Clean(ProjectRoot);
  if (!home.empty() && cleaned == home) {
    out = "~";
  } else if (!home.empty() && cleaned.compare(0, home.size() + 1, home + "/") == 0) {
    out = "~" + cleaned.substr(home.size());
  } else if (!root.empty() && cleaned.compare(0, root.size() + 1, root + "/") == 0) {
    out = cleaned.substr(root.size() + 1);
  } else {
    out = std::string(p);
  }
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

Result<Inspection> inspectResolved(const std::string& destination, const Manifest& manifest,
                                   const PlannedArtifact& plan) {
  Inspection in;
  in.Claim = plan.Claim;
  in.Destination = destination;
  in.SupportLevel = plan.SupportLevel;
  auto it = manifest.Artifacts.find(destination);
  const ManifestArtifact* entry = it == manifest.Artifacts.end() ? nullptr : &it->second;
  in.Registered = entry != nullptr;
  // Registered means an entry exists at all; Managed also needs this plan's claim, so a file that
  // another claim owns is registered but not managed.
  in.Managed = entry != nullptr && holdsClaim(*entry, plan.Claim);

  Result<std::string> bytes = fs::ReadRegularFileNamed(destination);
  if (!bytes.ok()) {
    // A missing file is not-installed even when the manifest still has an entry for it.
    if (bytes.error().kind == ErrorKind::kNotExist) {
      in.State = std::string(kNotInstalled);
      return in;
    }
    Error cause = std::move(bytes).take_error();
    std::string msg = fmt::format("read artifact {}: {}", text::Quote(destination), cause.message);
    return WrapError(std::move(msg), std::move(cause));
  }
  // With an entry, bytes that differ from the entry's digest are modified; this is an exact
  // compare, so an upper-case stored digest counts as modified. Bytes matching the entry but not
  // the plan, or a different catalog version, are outdated. Without an entry, the planned bytes
  // are current, a legacy digest is outdated, and anything else is modified.
  const std::string current = contentHash(*bytes);
  const std::string planned = contentHash(plan.Content);
  std::string_view state;
  if (entry != nullptr) {
    // A registered file is judged by its own entry: what the manifest
    // vouches for is what vorlane wrote there.
    if (current != entry->SHA256)
      state = kModified;
    else if (current != planned || entry->CatalogVersion != plan.CatalogVersion)
      state = kOutdated;
    else
      state = kCurrent;
  } else if (current == planned) {
    state = kCurrent;
  } else {
    state = matchesLegacyHash(plan, current) ? kOutdated : kModified;
  }
  in.State = std::string(state);
  return in;
}

Result<Manifest*> loadManifestOnce(std::map<std::string, Manifest>& manifests,
                                   const std::string& path) {
  // std::map nodes stay put when other keys are inserted, so the returned pointer stays valid
  // while the map lives. A failed load is not stored, so a later call tries it again.
  auto it = manifests.find(path);
  if (it == manifests.end()) {
    Result<Manifest> m = loadManifest(path);
    if (!m.ok()) return std::move(m).take_error();
    it = manifests.emplace(path, std::move(m).value()).first;
  }
  return &it->second;
}

Result<Inspection> Manager::Inspect(const PlannedArtifact& plan) const {
  Result<ResolvedDestination> r = resolve(plan);
  if (!r.ok()) return std::move(r).take_error();
  // The manifest is read afresh on every call; List instead shares one copy per manifest path.
  Result<Manifest> m = loadManifest(r->manifest);
  if (!m.ok()) return std::move(m).take_error();
  return inspectResolved(r->destination, *m, plan);
}

Result<std::vector<Inspection>> Manager::List(const std::vector<PlannedArtifact>& plans) const {
  // Each plan is resolved and inspected in turn, so a failing manifest fails
  // at the first plan that needs it; a manifest is read once.
  std::vector<Inspection> out;
  out.reserve(plans.size());
  std::map<std::string, Manifest> manifests;
  for (const PlannedArtifact& p : plans) {
    Result<ResolvedDestination> r = resolve(p);
    if (!r.ok()) return std::move(r).take_error();
    Result<Manifest*> m = loadManifestOnce(manifests, r->manifest);
    if (!m.ok()) return std::move(m).take_error();
    Result<Inspection> in = inspectResolved(r->destination, **m, p);
    if (!in.ok()) return std::move(in).take_error();
    out.push_back(std::move(in).value());
  }
  return out;
}

}  // namespace vorlane::integrations
