/*
 * Turns the embedded catalog JSON into a validated Catalog through a small strict decoder. Each
 * Field pairs a JSON key with a closure that writes into a destination held by reference, and
 * DecodeRecord routes every member of an object to its Field. The decoders nest from DecodeCatalog
 * through targets and surfaces down to capabilities and install paths. The Fields are built and
 * used within one DecodeRecord call, while the objects they write into still exist. LoadCatalog
 * fetches the bytes, ParseCatalog decodes and then runs ValidateCatalog, and the lookup methods
 * below scan the decoded lists in document order.
 */
#include "integrations/catalog.h"

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "base/embed.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/text.h"

namespace vorlane::integrations {

namespace {

// Looked up in the embedded file table by openEmbedded, not on disk.
constexpr std::string_view kCatalogPath = "assets/catalog.json";

using OJ = nlohmann::ordered_json;

// A strict record decoder: every member must name a field; members are
// decoded in document order and the first problem is reported. Null leaves
// a field at its zero value.
struct Field {
  std::string_view key;
  std::function<Status(const OJ&)> decode;
};

// Fields are matched by a linear scan; if two Fields shared a key, the later one would win. A null
// document returns Ok with the destination untouched, and members decoded before a failing one
// stay written.
Status DecodeRecord(const OJ& v, std::string_view what, const std::vector<Field>& fields) {
  if (v.is_null()) return Status::Ok();
  if (!v.is_object()) return json::TypeError(what, "object", v);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const Field* f = nullptr;
    for (const Field& candidate : fields)
      if (candidate.key == it.key()) f = &candidate;
    if (f == nullptr) return MakeError("json: unknown field " + text::Quote(it.key()));
    if (it->is_null()) continue;
    if (Status s = f->decode(*it); !s.ok()) return s;
  }
  return Status::Ok();
}

// Captures `key` only to name it in the type error, and `out` by reference, so the Field must not
// outlive the string it fills.
Field Str(std::string_view key, std::string& out) {
  return {key, [key, &out](const OJ& v) -> Status {
            if (!v.is_string()) return json::TypeError(key, "string", v);
            out = v.get<std::string>();
            return Status::Ok();
          }};
}

Field Bool(std::string_view key, bool& out) {
  return {key, [key, &out](const OJ& v) -> Status {
            if (!v.is_boolean()) return json::TypeError(key, "bool", v);
            out = v.get<bool>();
            return Status::Ok();
          }};
}

// Clears `out` before decoding, so the array replaces the list and is not appended to. Each
// element starts value-initialized; a null element passed to a record decoder such as DecodeItem
// comes back Ok, so it is stored as an empty Item. On an element error, the elements decoded
// before it remain in `out`.
template <typename T>
Field List(std::string_view key, std::vector<T>& out,
           std::function<Status(const OJ&, T&)> decode_one) {
  return {key, [key, &out, decode_one](const OJ& v) -> Status {
            if (!v.is_array()) return json::TypeError(key, "array", v);
            out.clear();
            for (const OJ& e : v) {
              T item{};
              if (Status s = decode_one(e, item); !s.ok()) return s;
              out.push_back(std::move(item));
            }
            return Status::Ok();
          }};
}

// Null elements are not skipped: they leave `s` empty and are pushed as "", so ["a", null] decodes
// to {"a", ""}.
Field StrList(std::string_view key, std::vector<std::string>& out) {
  return List<std::string>(key, out, [key](const OJ& v, std::string& s) -> Status {
    if (v.is_null()) return Status::Ok();
    if (!v.is_string()) return json::TypeError(key, "string", v);
    s = v.get<std::string>();
    return Status::Ok();
  });
}

// Unlike List, does not clear `out`: entries are merged into the map, and null values are skipped
// rather than stored as empty.
Field StrMap(std::string_view key, std::map<std::string, std::string>& out) {
  return {key, [key, &out](const OJ& v) -> Status {
            if (!v.is_object()) return json::TypeError(key, "object", v);
            for (auto it = v.begin(); it != v.end(); ++it) {
              if (it->is_null()) continue;
              if (!it->is_string()) return json::TypeError(key, "string", *it);
              out[it.key()] = it->get<std::string>();
            }
            return Status::Ok();
          }};
}

Status DecodeItem(const OJ& v, Item& item) {
  return DecodeRecord(v, "item",
                      {Str("id", item.ID), Str("name", item.Name),
                       Str("description", item.Description), Str("asset", item.Asset)});
}

Status DecodeCapability(const OJ& v, Capability& c) {
  return DecodeRecord(v, "capability",
                      {Str("support_level", c.SupportLevel),
                       Str("representation", c.Representation),
                       Str("fallback_representation", c.FallbackRepresentation)});
}

Status DecodeInstallPath(const OJ& v, InstallPath& p) {
  return DecodeRecord(v, "install path",
                      {Str("scope", p.Scope), Str("path", p.Path), Str("extension", p.Extension),
                       StrMap("frontmatter", p.Frontmatter)});
}

Status DecodeSurface(const OJ& v, Surface& s) {
  // Named references give the nested lambdas a stable place to write inside `s`, since the
  // capabilities and paths objects are decoded by their own DecodeRecord calls.
  Capabilities& caps = s.Capabilities;
  TargetPaths& paths = s.Paths;
  return DecodeRecord(
      v, "surface",
      {Str("id", s.ID), Str("name", s.Name), StrList("scopes", s.Scopes),
       {"capabilities",
        [&caps](const OJ& c) {
          return DecodeRecord(c, "capabilities",
                              {{"agents", [&caps](const OJ& a) { return DecodeCapability(a, caps.Agents); }},
                               {"skills", [&caps](const OJ& a) { return DecodeCapability(a, caps.Skills); }}});
        }},
       {"paths", [&paths](const OJ& p) {
          return DecodeRecord(p, "paths",
                              {List<InstallPath>("agents", paths.Agents, DecodeInstallPath),
                               List<InstallPath>("skills", paths.Skills, DecodeInstallPath)});
        }}});
}

Status DecodeAuxiliary(const OJ& v, AuxiliaryArtifact& a) {
  return DecodeRecord(v, "auxiliary artifact",
                      {Str("id", a.ID), Str("surface", a.Surface), Str("scope", a.Scope),
                       Str("path", a.Path), Str("purpose", a.Purpose),
                       Bool("required", a.Required)});
}

Status DecodeTarget(const OJ& v, Target& t) {
  return DecodeRecord(v, "target",
                      {Str("id", t.ID), Str("name", t.Name),
                       List<Surface>("surfaces", t.Surfaces, DecodeSurface),
                       List<AuxiliaryArtifact>("auxiliary_artifacts", t.AuxiliaryArtifacts,
                                               DecodeAuxiliary)});
}

Status DecodeCatalog(std::string_view bytes, Catalog& c) {
  // Only the first JSON value counts, as a streaming decoder reads it.
  OJ doc;
  try {
    // The bytes are copied into a stream; a parse failure throws, and the exception text becomes
    // the returned error instead of escaping.
    std::istringstream in{std::string(bytes)};
    in >> doc;
  } catch (const nlohmann::json::exception& e) {
    return MakeError(json::ExceptionMessage(e.what()));
  }
  return DecodeRecord(doc, "catalog",
                      {Str("version", c.Version), List<Item>("agents", c.Agents, DecodeItem),
                       List<Item>("skills", c.Skills, DecodeItem),
                       List<Target>("targets", c.Targets, DecodeTarget)});
}

}  // namespace

// Any kind other than exactly "skills", unknown strings included, selects the agents' capability.
const Capability& Surface::CapabilityFor(std::string_view kind) const {
  return kind == kSkills ? Capabilities.Skills : Capabilities.Agents;
}

const std::vector<InstallPath>& Surface::PathsFor(std::string_view kind) const {
  return kind == kSkills ? Paths.Skills : Paths.Agents;
}

// An unknown kind yields an empty span, which makes FindItem return null rather than fail.
std::span<const Item> Catalog::Items(std::string_view kind) const {
  if (kind == kAgents) return Agents;
  if (kind == kSkills) return Skills;
  return {};
}

// Linear and first-match, so with duplicate ids the earlier item in document order is returned.
const Item* Catalog::FindItem(std::string_view kind, std::string_view id) const {
  for (const Item& item : Items(kind))
    if (item.ID == id) return &item;
  return nullptr;
}

const Target* Catalog::FindTarget(std::string_view id) const {
  for (const Target& t : Targets)
    if (t.ID == id) return &t;
  return nullptr;
}

// Decoding errors get the "decode integration catalog" prefix, while validation errors are
// returned unwrapped. Validation only runs once decoding has fully succeeded.
Result<Catalog> ParseCatalog(std::string_view bytes) {
  Catalog c;
  if (Status s = DecodeCatalog(bytes, c); !s.ok())
    return Wrap("decode integration catalog", std::move(s).take_error());
  if (Status s = c.ValidateCatalog(); !s.ok()) return std::move(s).take_error();
  return c;
}

Result<std::string_view> openEmbedded(std::string_view path) {
  std::optional<std::string_view> bytes = embed::Find(path);
  // Tagging the error kNotExist lets callers tell a missing embedded file apart from other
  // failures.
  if (!bytes) return MakeError(fmt::format("open {}: file does not exist", path), ErrorKind::kNotExist);
  return *bytes;
}

// Nothing is cached, so every call decodes and validates the embedded bytes again.
Result<Catalog> LoadCatalog() {
  Result<std::string_view> bytes = openEmbedded(kCatalogPath);
  if (!bytes.ok()) return Wrap("read embedded integration catalog", std::move(bytes).take_error());
  return ParseCatalog(*bytes);
}

Result<std::string_view> ReadAsset(const Item& item) {
  Result<std::string_view> bytes = openEmbedded(item.Asset);
  if (!bytes.ok())
    return Wrap(fmt::format("read asset {}", text::Quote(item.Asset)), std::move(bytes).take_error());
  return bytes;
}

}  // namespace vorlane::integrations
