// thirdparty_artifact_has_provenance: every third-party file of the
// project's integrations manifest must have an approved provenance entry
// whose installed digest matches the file as it is now.
#include <fmt/format.h>

#include "base/path.h"
#include "base/text.h"
#include "integrations/manifest.h"
#include "integrations/sha256.h"
#include "project/readcache.h"
#include "thirdparty/provenance.h"
#include "validator/checks.h"
#include "validator/inspect.h"
#include "validator/validator.h"
#include "project/root.h"

namespace vorlane::validator {

// Resolves the project root, loads the integrations manifest, keeps the destinations of
// third-party artifacts, and checks each against the provenance file: a path relative to the root,
// an entry under that key, a readable file and a matching digest. Each failure adds one finding
// and moves on to the next destination. A missing root is an error, while a manifest that fails to
// load becomes a single could-not-inspect finding.
Result<Findings> validateThirdPartyArtifactHasProvenance() {
  constexpr std::string_view kRule = "thirdparty_artifact_has_provenance";
  Result<std::string> found = project::Root();
  if (!found.ok()) return std::move(found).take_error();
  const std::string root = *found;

  Result<integrations::Manifest> manifest = integrations::LoadManifest(root);
  if (!manifest.ok())
    return Findings{couldNotInspect(kRule, integrations::ManifestPath(root), manifest.error())};

  std::vector<std::string> destinations;  // the map keeps them in byte order
  for (const auto& [dest, artifact] : manifest->Artifacts)
    if (integrations::IsThirdParty(artifact)) destinations.push_back(dest);
  // Returning before LoadProvenance means a project without third-party artifacts needs no
  // provenance file at all.
  if (destinations.empty()) return Findings{};

  Result<thirdparty::Provenance> provenance = thirdparty::LoadProvenance(root);
  // Unlike a bad manifest, an unloadable provenance file is an error wrapped with the rule name,
  // not a finding.
  if (!provenance.ok()) return Wrap(std::string(kRule), std::move(provenance).take_error());

  Findings out;
  for (const std::string& dest : destinations) {
    Result<std::string> rel = path::Rel(root, dest);
    if (!rel.ok()) {
      out.push_back(fmt::format(
          "{}: {} could not be expressed relative to {} ({}) \xe2\x80\x94 cannot look up its "
          "provenance entry",
          kRule, text::Quote(dest), text::Quote(root), rel.error().message));
      continue;
    }
    // Entry keys use forward slashes, so a relative path like docs\x.md is looked up as docs/x.md.
    auto entry = provenance->Entries.find(text::ReplaceAll(*rel, "\\", "/"));
    if (entry == provenance->Entries.end()) {
      out.push_back(fmt::format(
          "{}: {} is claimed as a third-party artifact but has no entry in "
          ".vorlane/thirdparty-provenance.json \xe2\x80\x94 obtain a favorable darer-vl review and "
          "record an approved provenance entry for this destination before this can pass "
          "validate (D2 branch i)",
          kRule, text::Quote(dest)));
      continue;
    }
    // Any read error, a missing file included, becomes the finding below.
    Result<std::string> content = project::readRegularFile(dest);
    if (!content.ok()) {
      out.push_back(fmt::format(
          "{}: {} is claimed as a third-party artifact with an approved provenance entry, but "
          "the destination file could not be read ({})",
          kRule, text::Quote(dest), content.error().message));
      continue;
    }
    // The digest check is a plain string comparison with the recorded value, so it must equal
    // sha256Hex's output exactly, letter case included.
    if (integrations::sha256Hex(*content) != entry->second.InstalledSHA256)
      out.push_back(fmt::format(
          "{}: {} \xe2\x80\x94 installed content does not match installed_sha256 {} recorded in "
          ".vorlane/thirdparty-provenance.json \xe2\x80\x94 the artifact was modified after "
          "approval or installed outside the fetch/install flow (D2 branch ii, D2-bis)",
          kRule, text::Quote(dest), entry->second.InstalledSHA256));
  }
  return out;
}

}  // namespace vorlane::validator
