#include "thirdparty/references.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/write.h"

namespace vorlane::thirdparty {

namespace {

Status DecodeReference(const nlohmann::json& v, ThirdPartyReference& r) {
  if (Status s = json::ExpectObject(v, "entries"); !s.ok()) return s;
  for (auto [key, field] : {std::pair{"slug", &r.Slug}, std::pair{"destination", &r.Destination},
                            std::pair{"url", &r.URL}}) {
    if (Status s = json::GetString(v, key, *field); !s.ok()) return s;
  }
  return Status::Ok();
}

Result<ThirdPartyReferenceRegistry> DecodeRegistry(std::string_view bytes) {
  Result<nlohmann::json> doc = json::Decode(bytes);
  if (!doc.ok()) return std::move(doc).take_error();
  const nlohmann::json& v = *doc;
  ThirdPartyReferenceRegistry reg;
  reg.SchemaVersion = 0;
  if (Status s = json::ExpectObject(v, "registry"); !s.ok()) return std::move(s).take_error();
  if (v.is_null()) return reg;
  if (Status s = json::GetInt(v, "schema_version", reg.SchemaVersion); !s.ok())
    return std::move(s).take_error();
  auto it = v.find("entries");
  if (it == v.end() || it->is_null()) return reg;
  if (!it->is_object()) return json::TypeError("entries", "object", *it);
  for (auto e = it->begin(); e != it->end(); ++e) {
    std::vector<ThirdPartyReference> refs;
    if (!e->is_null()) {
      if (!e->is_array()) return json::TypeError("entries", "array", *e);
      for (const auto& item : *e) {
        ThirdPartyReference r;
        if (Status s = DecodeReference(item, r); !s.ok()) return std::move(s).take_error();
        refs.push_back(std::move(r));
      }
    }
    reg.Entries[e.key()] = std::move(refs);
  }
  return reg;
}

}  // namespace

std::string thirdPartyReferencesPath(const std::string& root) {
  return path::Join({root, ".vorlane", "thirdparty-references.json"});
}

Result<ThirdPartyReferenceRegistry> loadThirdPartyReferenceRegistry(const std::string& root) {
  Result<std::string> bytes = fs::ReadRegularFile(thirdPartyReferencesPath(root));
  if (!bytes.ok()) {
    if (bytes.error().Is(ErrorKind::kNotExist)) return ThirdPartyReferenceRegistry{};
    return Wrap("read thirdparty reference registry", std::move(bytes).take_error());
  }
  Result<ThirdPartyReferenceRegistry> reg = DecodeRegistry(*bytes);
  if (!reg.ok()) return Wrap("decode thirdparty reference registry", std::move(reg).take_error());
  if (reg->SchemaVersion != 1)
    return MakeError(
        fmt::format("unsupported thirdparty reference registry schema {}", reg->SchemaVersion));
  return reg;
}

std::string encodeThirdPartyReferenceRegistry(const ThirdPartyReferenceRegistry& reg) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  for (const auto& [key, refs] : reg.Entries) {  // std::map: keys in byte order
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ThirdPartyReference& r : refs) {
      nlohmann::ordered_json j = nlohmann::ordered_json::object();
      j["slug"] = r.Slug;
      j["destination"] = r.Destination;
      j["url"] = r.URL;
      list.push_back(std::move(j));
    }
    entries[key] = std::move(list);
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["schema_version"] = 1;
  doc["entries"] = std::move(entries);
  return json::Write(doc, {.indent = true, .escape_html = true}) + "\n";
}

Status writeThirdPartyReferenceRegistry(const std::string& root,
                                        const ThirdPartyReferenceRegistry& reg) {
  const std::string bytes = encodeThirdPartyReferenceRegistry(reg);
  const std::string target = thirdPartyReferencesPath(root);
  Status written = pathguard::GuardedWrite(root, target, bytes, 0600);
  if (written.ok()) return written;
  Error e = std::move(written).take_error();
  // Only the containment check fails with kRefused.
  if (e.kind == ErrorKind::kRefused)
    return Wrap("write thirdparty reference registry: refusing symlink", std::move(e));
  return Wrap("write thirdparty reference registry", std::move(e));
}

Status UpsertThirdPartyReference(const std::string& root, std::string_view target_id,
                                 std::string_view agent_id, const std::string& slug,
                                 const std::string& destination, const std::string& url) {
  Result<ThirdPartyReferenceRegistry> reg = loadThirdPartyReferenceRegistry(root);
  if (!reg.ok()) return std::move(reg).take_error();
  std::vector<ThirdPartyReference>& refs =
      reg->Entries[std::string(target_id) + "/" + std::string(agent_id)];
  auto same = std::find_if(refs.begin(), refs.end(),
                           [&](const ThirdPartyReference& r) { return r.Slug == slug; });
  if (same != refs.end())
    *same = ThirdPartyReference{slug, destination, url};
  else
    refs.push_back(ThirdPartyReference{slug, destination, url});
  std::stable_sort(refs.begin(), refs.end(),
                   [](const ThirdPartyReference& a, const ThirdPartyReference& b) {
                     return a.Slug < b.Slug;
                   });
  return writeThirdPartyReferenceRegistry(root, *reg);
}

std::string referenceBlock(const std::vector<ThirdPartyReference>& refs) {
  std::string block(kReferencesStartMarker);
  block += "\n";
  for (const ThirdPartyReference& r : refs)
    block += fmt::format("- Third-party skill {}: {} (source: {})\n", text::Quote(r.Slug),
                         r.Destination, r.URL);
  block += kReferencesEndMarker;
  return block;
}

Result<std::string> ApplyThirdPartyReferences(const std::string& root, std::string_view content,
                                              std::string_view target_id,
                                              std::string_view agent_id) {
  if (root.empty()) return std::string(content);
  Result<ThirdPartyReferenceRegistry> reg = loadThirdPartyReferenceRegistry(root);
  if (!reg.ok()) return std::move(reg).take_error();
  auto it = reg->Entries.find(std::string(target_id) + "/" + std::string(agent_id));
  if (it == reg->Entries.end() || it->second.empty()) return std::string(content);
  const std::string block = referenceBlock(it->second);

  std::string out(content);
  const size_t start = out.find(kReferencesStartMarker);
  const size_t end = start == std::string::npos ? std::string::npos
                                                : out.find(kReferencesEndMarker, start);
  if (start == std::string::npos) {
    if (out.empty() || out.back() != '\n') out += "\n";
    return out + "\n" + block + "\n";
  }
  if (end == std::string::npos) return out + "\n" + block + "\n";
  out.replace(start, end + kReferencesEndMarker.size() - start, block);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out + "\n";
}

}  // namespace vorlane::thirdparty
