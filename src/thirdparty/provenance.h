#pragma once
// The provenance file: the reviewer's approval of each third-party file the
// project installs, and the digest of what was installed.
#include <cstdint>
#include <map>
#include <string>

#include "base/error.h"

namespace vorlane::thirdparty {

/// The record of one approved destination.
struct ProvenanceEntry {
  std::string URL;              ///< the source URL, redacted (see RedactURL)
  std::string ChecksumSHA256;   ///< checksum of the fetched content the reviewer approved
  std::string InstalledSHA256;  ///< lower-case hex SHA-256 of the file as installed
  std::string InstalledAt;      ///< as the approver recorded it
  std::string ApprovedBy;       ///< empty: not approved
  std::string ReviewReference;
  std::string Scope;
  bool MarkerOverride = false;  ///< allows content that failed the boundary-marker check
  bool operator==(const ProvenanceEntry&) const = default;
};

/// The whole provenance file.
struct Provenance {
  int64_t SchemaVersion = 2;
  /// Keyed by the destination relative to the project root, "/" separators.
  std::map<std::string, ProvenanceEntry> Entries;
  bool operator==(const Provenance&) const = default;
};

/// `<root>/.vorlane/thirdparty-provenance.json`.
std::string ProvenancePath(const std::string& root);

/// Schema 2, no entries.
Provenance emptyProvenance();

/// Reads the project's provenance file. A missing file gives
/// `emptyProvenance()`. Errors: "read thirdparty provenance: %w", "decode
/// thirdparty provenance: %w", "unsupported thirdparty provenance schema %d"
/// (a missing version counts as 0).
Result<Provenance> LoadProvenance(const std::string& root);

/// The file bytes of `p` as given: two-space JSON, members in their fixed
/// order, entries sorted by key, <, > and & escaped, one final line feed.
/// The schema version written is always 2.
std::string EncodeProvenance(const Provenance& p);

/// Writes the project's provenance file (mode 0600) through the guarded
/// writer under the resolved root, every URL passed through RedactURL
/// first. An unresolvable root gives the unverifiable-root refusal; a
/// failed write "write thirdparty provenance: %w".
Status WriteProvenance(const std::string& root, const Provenance& p);

/// Loads the file, sets the entry of `destination` (replacing any earlier
/// one whole) and writes the file again. Load errors are returned unchanged.
Status UpsertProvenanceEntry(const std::string& root, const std::string& destination,
                             const std::string& url, const std::string& checksum_sha256,
                             const std::string& installed_sha256, const std::string& installed_at,
                             const std::string& approved_by, const std::string& review_reference,
                             const std::string& scope, bool marker_override);

/// None when `destination` has an entry whose checksum equals `checksum`
/// and whose approver is set. Errors, in this order: "no provenance entry
/// for destination %q: not approved", "provenance checksum mismatch for %q:
/// approved %s, got %s", "provenance entry for %q has no approved_by"; load
/// errors unchanged.
Status VerifyApproval(const std::string& root, const std::string& checksum,
                      const std::string& destination);

}  // namespace vorlane::thirdparty
