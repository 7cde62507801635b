/*
 * Keeps the project's third-party provenance file as JSON. LoadProvenance reads and decodes it,
 * and a missing file gives an empty schema-2 record. UpsertProvenanceEntry loads the file,
 * replaces one destination's entry and writes the file again. WriteProvenance redacts URLs,
 * encodes the record in a fixed layout and writes through the path guard under the resolved root.
 * VerifyApproval loads the file and checks one destination's approved checksum and approver.
 */
#include "thirdparty/provenance.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "base/json_fields.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "thirdparty/redact_url.h"

namespace vorlane::thirdparty {

namespace {

using json::ExpectObject;
using json::GetBool;
using json::GetString;
using json::TypeError;

// Reads the seven string members and then marker_override; a null entry keeps its defaults. The
// first member that fails ends decoding with its error.
Status DecodeEntry(const nlohmann::json& v, ProvenanceEntry& e) {
  if (Status s = ExpectObject(v, "entry"); !s.ok()) return s;
  if (v.is_null()) return Status::Ok();
  for (auto [key, field] :
       {std::pair{"url", &e.URL}, std::pair{"checksum_sha256", &e.ChecksumSHA256},
        std::pair{"installed_sha256", &e.InstalledSHA256},
        std::pair{"installed_at", &e.InstalledAt}, std::pair{"approved_by", &e.ApprovedBy},
        std::pair{"review_reference", &e.ReviewReference}, std::pair{"scope", &e.Scope}}) {
    if (Status s = GetString(v, key, *field); !s.ok()) return s;
  }
  return GetBool(v, "marker_override", e.MarkerOverride);
}

Result<Provenance> DecodeProvenance(std::string_view bytes) {
  Result<nlohmann::json> doc = json::Decode(bytes);
  if (!doc.ok()) return std::move(doc).take_error();
  const nlohmann::json& v = *doc;
  Provenance p;
  // Starts from 0 instead of the struct's 2, so a document without schema_version is refused by
  // LoadProvenance's version check; a JSON null document also comes out as version 0.
  p.SchemaVersion = 0;
  if (Status s = ExpectObject(v, "provenance"); !s.ok()) return std::move(s).take_error();
  if (v.is_null()) return p;
  if (Status s = json::GetInt(v, "schema_version", p.SchemaVersion); !s.ok())
    return std::move(s).take_error();
  auto it = v.find("entries");
  // Missing or null entries give an empty map; any other type that is not an object is an error.
  if (it == v.end() || it->is_null()) return p;
  if (!it->is_object()) return TypeError("entries", "object", *it);
  for (auto e = it->begin(); e != it->end(); ++e) {
    ProvenanceEntry entry;
    if (Status s = DecodeEntry(e.value(), entry); !s.ok()) return std::move(s).take_error();
    p.Entries[e.key()] = std::move(entry);
  }
  return p;
}

}  // namespace

std::string ProvenancePath(const std::string& root) {
  return path::Join({root, ".vorlane", "thirdparty-provenance.json"});
}

Provenance emptyProvenance() { return Provenance{}; }

Result<Provenance> LoadProvenance(const std::string& root) {
  Result<std::string> bytes = fs::ReadRegularFile(ProvenancePath(root));
  if (!bytes.ok()) {
    // Only a missing file is taken as empty; other read failures are wrapped.
    if (bytes.error().Is(ErrorKind::kNotExist)) return emptyProvenance();
    return Wrap("read thirdparty provenance", std::move(bytes).take_error());
  }
  Result<Provenance> p = DecodeProvenance(*bytes);
  if (!p.ok()) return Wrap("decode thirdparty provenance", std::move(p).take_error());
  // Only version 2 is read: 0 from a missing field, or any other number, is refused.
  if (p->SchemaVersion != 2)
    return MakeError(fmt::format("unsupported thirdparty provenance schema {}", p->SchemaVersion));
  return p;
}

std::string EncodeProvenance(const Provenance& p) {
  // ordered_json keeps members in insertion order, which gives the fixed member layout.
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  for (const auto& [key, e] : p.Entries) {  // std::map: byte order of keys
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["url"] = e.URL;
    j["checksum_sha256"] = e.ChecksumSHA256;
    j["installed_sha256"] = e.InstalledSHA256;
    j["installed_at"] = e.InstalledAt;
    j["approved_by"] = e.ApprovedBy;
    j["review_reference"] = e.ReviewReference;
    j["scope"] = e.Scope;
    j["marker_override"] = e.MarkerOverride;
    entries[key] = std::move(j);
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // Always 2, whatever p.SchemaVersion holds.
  doc["schema_version"] = 2;
  doc["entries"] = std::move(entries);
  // The final line feed is added after the JSON text.
  return json::Write(doc, {.indent = true, .escape_html = true}) + "\n";
}

Status WriteProvenance(const std::string& root, const Provenance& p) {
  // Works on a copy, so the caller's entries keep their URLs as given.
  Provenance out = p;
  for (auto& [key, e] : out.Entries) e.URL = RedactURL(e.URL);
  const std::string bytes = EncodeProvenance(out);
  Result<std::string> resolved = pathguard::ResolveRoot(root);
  if (!resolved.ok())
    return pathguard::RefuseUnverifiableRoot(ProvenancePath(root), resolved.error());
  // The path is built from the resolved root, the same root the guard checks against, and the file
  // gets mode 0600.
  Status s = pathguard::GuardedWrite(*resolved, ProvenancePath(*resolved), bytes, 0600);
  if (!s.ok()) return Wrap("write thirdparty provenance", std::move(s).take_error());
  return Status::Ok();
}

Status UpsertProvenanceEntry(const std::string& root, const std::string& destination,
                             const std::string& url, const std::string& checksum_sha256,
                             const std::string& installed_sha256, const std::string& installed_at,
                             const std::string& approved_by, const std::string& review_reference,
                             const std::string& scope, bool marker_override) {
  Result<Provenance> p = LoadProvenance(root);
  if (!p.ok()) return std::move(p).take_error();
  // Aggregate initialisation follows the member order of ProvenanceEntry, and the parameters come
  // in the same order; reordering either would put values in the wrong members. A missing file
  // starts from an empty record.
  p->Entries[destination] = ProvenanceEntry{url,          checksum_sha256, installed_sha256,
                                            installed_at, approved_by,     review_reference,
                                            scope,        marker_override};
  return WriteProvenance(root, *p);
}

Status VerifyApproval(const std::string& root, const std::string& checksum,
                      const std::string& destination) {
  Result<Provenance> p = LoadProvenance(root);
  if (!p.ok()) return std::move(p).take_error();
  auto it = p->Entries.find(destination);
  if (it == p->Entries.end())
    return MakeError(fmt::format("no provenance entry for destination {}: not approved",
                                 text::Quote(destination)));
  const ProvenanceEntry& e = it->second;
  // Exact string comparison, so case must match. InstalledSHA256 and MarkerOverride are not
  // consulted here.
  if (e.ChecksumSHA256 != checksum)
    return MakeError(fmt::format("provenance checksum mismatch for {}: approved {}, got {}",
                                 text::Quote(destination), e.ChecksumSHA256, checksum));
  if (e.ApprovedBy.empty())
    return MakeError(
        fmt::format("provenance entry for {} has no approved_by", text::Quote(destination)));
  return Status::Ok();
}

}  // namespace vorlane::thirdparty
