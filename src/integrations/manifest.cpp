/*
 * Reads and writes the integrations manifest as JSON. Loading runs DecodeManifest, which walks the
 * artifacts object through DecodeArtifact and DecodeClaim. It then turns a missing file into an
 * empty manifest and rejects any schema other than 1. Writing goes through EncodeManifest, which
 * fixes member order and always writes schema 1. writeManifest then checks the path against the
 * scope root two levels up, creates the parent directory with mode 0700 and replaces the file
 * atomically with mode 0600.
 */
#include "integrations/manifest.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/json_fields.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::integrations {

namespace {

using json::ExpectObject;
using json::GetInt;
using json::GetString;
using json::TypeError;

// Members are inserted in a fixed order that ordered_json keeps. An empty Origin is left out, and
// decoding a claim without "origin" gives back the empty string, so the claim round-trips
// unchanged.
nlohmann::ordered_json ClaimJSON(const Claim& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["target"] = c.Target;
  j["surface"] = c.Surface;
  j["scope"] = c.Scope;
  j["kind"] = c.Kind;
  j["item"] = c.Item;
  if (!c.Origin.empty()) j["origin"] = c.Origin;
  return j;
}

Status DecodeClaim(const nlohmann::json& v, Claim& c) {
  if (Status s = ExpectObject(v, "claim"); !s.ok()) return s;
  // A null claim passes ExpectObject and decodes as a claim with every field empty.
  if (v.is_null()) return Status::Ok();
  for (auto [key, field] : {std::pair{"target", &c.Target}, std::pair{"surface", &c.Surface},
                            std::pair{"scope", &c.Scope}, std::pair{"kind", &c.Kind},
                            std::pair{"item", &c.Item}, std::pair{"origin", &c.Origin}}) {
    // The first field with the wrong type stops decoding and its status is returned as is.
    if (Status s = GetString(v, key, *field); !s.ok()) return s;
  }
  return Status::Ok();
}

Status DecodeArtifact(const nlohmann::json& v, ManifestArtifact& a) {
  if (Status s = ExpectObject(v, "artifact"); !s.ok()) return s;
  if (v.is_null()) return Status::Ok();
  if (Status s = GetString(v, "destination", a.Destination); !s.ok()) return s;
  if (Status s = GetString(v, "sha256", a.SHA256); !s.ok()) return s;
  if (Status s = GetString(v, "catalog_version", a.CatalogVersion); !s.ok()) return s;
  auto it = v.find("claims");
  // A missing or null "claims" leaves Claims empty. Anything else that is not an array, such as
  // {"claims": {}}, is a type error.
  if (it == v.end() || it->is_null()) return Status::Ok();
  if (!it->is_array()) return TypeError("claims", "array", *it);
  for (const auto& item : *it) {
    Claim c;
    if (Status s = DecodeClaim(item, c); !s.ok()) return s;
    a.Claims.push_back(std::move(c));
  }
  return Status::Ok();
}

Result<Manifest> DecodeManifest(std::string_view bytes) {
  Result<nlohmann::json> doc = json::Decode(bytes);
  if (!doc.ok()) return std::move(doc).take_error();
  const nlohmann::json& v = *doc;
  Manifest m;
  // This overrides the struct default of 1. A null document or a missing "schema_version"
  // therefore reports 0, and loadManifest rejects it as "unsupported integration manifest schema
  // 0".
  m.SchemaVersion = 0;
  if (Status s = ExpectObject(v, "manifest"); !s.ok()) return std::move(s).take_error();
  // ExpectObject lets null through, so the text "null" decodes to this empty manifest with version
  // 0.
  if (v.is_null()) return m;
  if (Status s = GetInt(v, "schema_version", m.SchemaVersion); !s.ok())
    return std::move(s).take_error();
  auto it = v.find("artifacts");
  if (it == v.end() || it->is_null()) return m;
  if (!it->is_object()) return TypeError("artifacts", "object", *it);
  for (auto a = it->begin(); a != it->end(); ++a) {
    ManifestArtifact art;
    if (Status s = DecodeArtifact(a.value(), art); !s.ok()) return std::move(s).take_error();
    // The map key is the JSON member name, not the artifact's "destination" field, so the two are
    // not forced to agree.
    m.Artifacts[a.key()] = std::move(art);
  }
  return m;
}

}  // namespace

bool IsThirdParty(const ManifestArtifact& a) {
  for (const Claim& c : a.Claims)
    if (c.Origin == "thirdparty") return true;
  return false;
}

std::string ManifestPath(const std::string& root) {
  return path::Join({root, ".vorlane", "integrations-manifest.json"});
}

Manifest emptyManifest() { return Manifest{}; }

Result<Manifest> loadManifest(const std::string& path) {
  Result<std::string> bytes = fs::ReadRegularFile(path);
  if (!bytes.ok()) {
    // Only a not-exist error becomes the empty manifest, which has schema 1. Other read failures
    // are wrapped, such as a directory standing where the file should be.
    if (bytes.error().Is(ErrorKind::kNotExist)) return emptyManifest();
    return Wrap("read integration manifest", std::move(bytes).take_error());
  }
  Result<Manifest> m = DecodeManifest(*bytes);
  if (!m.ok()) return Wrap("decode integration manifest", std::move(m).take_error());
  // The version is checked only after a successful decode, so a malformed file reports a decode
  // error rather than a schema error.
  if (m->SchemaVersion != 1)
    return MakeError(fmt::format("unsupported integration manifest schema {}", m->SchemaVersion));
  return m;
}

Result<Manifest> LoadManifest(const std::string& root) { return loadManifest(ManifestPath(root)); }

std::string EncodeManifest(const Manifest& m) {
  nlohmann::ordered_json artifacts = nlohmann::ordered_json::object();
  // Claims are always written, as an empty array when there are none.
  for (const auto& [key, a] : m.Artifacts) {  // std::map: byte order of keys
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["destination"] = a.Destination;
    j["sha256"] = a.SHA256;
    j["catalog_version"] = a.CatalogVersion;
    nlohmann::ordered_json claims = nlohmann::ordered_json::array();
    for (const Claim& c : a.Claims) claims.push_back(ClaimJSON(c));
    j["claims"] = std::move(claims);
    artifacts[key] = std::move(j);
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // The manifest's own SchemaVersion is ignored, so a manifest holding 7 is written as 1.
  doc["schema_version"] = 1;
  doc["artifacts"] = std::move(artifacts);
  return json::Write(doc, {.indent = true, .escape_html = true}) + "\n";
}

Status writeManifest(const std::string& path, const Manifest& m) {
  const std::string bytes = EncodeManifest(m);
  // For <root>/.vorlane/integrations-manifest.json this gives <root>. The check runs before any
  // directory is created, so a linked .vorlane is refused before anything is written through it.
  const std::string scope_root = path::Dir(path::Dir(path));
  if (Status s = pathguard::RejectAndReport(scope_root, path); !s.ok())
    return Wrap("write integration manifest: refusing symlink", std::move(s).take_error());
  Status made = fs::MkdirAll(path::Dir(path), 0700);
  // The atomic write runs only when the directory exists. Both failures share one error prefix.
  if (made.ok()) made = pathguard::AtomicWrite(path, bytes, 0600);
  if (!made.ok()) return Wrap("write integration manifest", std::move(made).take_error());
  return Status::Ok();
}

}  // namespace vorlane::integrations
