#pragma once
// The integrations manifest: every file the integration manager installed
// under one scope root, with its digest and the catalog entries that want it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "integrations/claim.h"

namespace vorlane::integrations {

/// One managed file.
struct ManifestArtifact {
  std::string Destination;     ///< absolute destination path (the key in `Artifacts`)
  std::string SHA256;          ///< lower-case hex SHA-256 of the content written
  std::string CatalogVersion;  ///< catalog version, "legacy", or "thirdparty:<12 hex>"
  std::vector<Claim> Claims;
  bool operator==(const ManifestArtifact&) const = default;
};

/// The whole manifest file.
struct Manifest {
  int64_t SchemaVersion = 1;
  std::map<std::string, ManifestArtifact> Artifacts;  ///< keyed by destination
  bool operator==(const Manifest&) const = default;
};

/// A claim as a JSON object: "target", "surface", "scope", "kind", "item",
/// and "origin" only when it is not empty.
nlohmann::ordered_json ClaimJSON(const Claim& c);

/// True when any claim of `a` has the origin "thirdparty".
bool IsThirdParty(const ManifestArtifact& a);

/// `<root>/.vorlane/integrations-manifest.json`.
std::string ManifestPath(const std::string& root);

/// Schema 1, no artifacts.
Manifest emptyManifest();

/// Reads the manifest at `path`. A missing file gives `emptyManifest()`.
/// Errors: "read integration manifest: %w", "decode integration manifest:
/// %w", "unsupported integration manifest schema %d" (a missing version
/// counts as 0).
Result<Manifest> loadManifest(const std::string& path);

/// loadManifest(ManifestPath(root)).
Result<Manifest> LoadManifest(const std::string& root);

/// The file bytes of `m`: two-space JSON with members in their fixed order,
/// artifacts sorted by key, <, > and & escaped, one final line feed. The
/// schema version written is always 1.
std::string EncodeManifest(const Manifest& m);

/// Replaces the manifest at `path` (mode 0600) after the containment check
/// against the scope root two levels above it. Errors: "write integration
/// manifest: refusing symlink: %w", "write integration manifest: %w".
Status writeManifest(const std::string& path, const Manifest& m);

}  // namespace vorlane::integrations
