#include "thirdparty/quarantine.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "thirdparty/encoding.h"
#include "thirdparty/redact_url.h"

namespace vorlane::thirdparty {

namespace {

nlohmann::ordered_json List(const std::optional<std::vector<std::string>>& list) {
  if (!list) return nullptr;
  return nlohmann::ordered_json(*list);
}

std::optional<std::vector<std::string>> OrNull(const std::vector<std::string>& list) {
  if (list.empty()) return std::nullopt;
  return list;
}

Status GetList(const nlohmann::json& obj, std::string_view key,
               std::optional<std::vector<std::string>>& out) {
  auto it = obj.find(std::string(key));
  if (it == obj.end() || it->is_null()) return Status::Ok();
  if (!it->is_array()) return json::TypeError(key, "[]string", *it);
  std::vector<std::string> items;
  for (const nlohmann::json& v : *it) {
    if (v.is_null()) {
      items.emplace_back();
      continue;
    }
    if (!v.is_string()) return json::TypeError(key, "string", v);
    items.push_back(v.get<std::string>());
  }
  out = std::move(items);
  return Status::Ok();
}

Result<QuarantineEntry> DecodeEntry(std::string_view bytes) {
  Result<nlohmann::json> doc = json::Decode(bytes);
  if (!doc.ok()) return std::move(doc).take_error();
  const nlohmann::json& v = *doc;
  QuarantineEntry e;
  e.SchemaVersion = 0;
  if (Status s = json::ExpectObject(v, "QuarantineEntry"); !s.ok()) return std::move(s).take_error();
  if (v.is_null()) return e;
  if (Status s = json::GetInt(v, "schema_version", e.SchemaVersion); !s.ok())
    return std::move(s).take_error();
  for (auto [key, field] : {std::pair{"url", &e.URL}, std::pair{"checksum_sha256", &e.ChecksumSHA256},
                            std::pair{"fetched_at", &e.FetchedAt},
                            std::pair{"content_base64", &e.ContentBase64},
                            std::pair{"kind", &e.Kind}}) {
    if (Status s = json::GetString(v, key, *field); !s.ok()) return std::move(s).take_error();
  }
  if (auto it = v.find("marker_check"); it != v.end() && !it->is_null()) {
    if (Status s = json::ExpectObject(*it, "marker_check"); !s.ok()) return std::move(s).take_error();
    if (Status s = json::GetString(*it, "result", e.MarkerCheck.Result); !s.ok())
      return std::move(s).take_error();
    if (Status s = GetList(*it, "matched_markers", e.MarkerCheck.MatchedMarkers); !s.ok())
      return std::move(s).take_error();
  }
  if (Status s = GetList(v, "requested_targets", e.RequestedTargets); !s.ok())
    return std::move(s).take_error();
  return e;
}

}  // namespace

Result<std::string> QuarantineEntry::DecodeContent() const {
  Result<std::string> bytes = Base64Decode(ContentBase64);
  if (!bytes.ok()) return Wrap("decode quarantine content", std::move(bytes).take_error());
  return bytes;
}

std::string QuarantinePath(const std::string& root, const std::string& checksum) {
  return path::Join({root, ".vorlane", "thirdparty-quarantine", checksum + ".json"});
}

QuarantineEntry NewQuarantineEntry(const std::string& url, const std::string& content,
                                   const std::vector<std::string>& matched,
                                   const std::string& kind,
                                   const std::vector<std::string>& requested_targets) {
  QuarantineEntry e;
  e.SchemaVersion = 1;
  e.URL = RedactURL(url);
  e.ChecksumSHA256 = Checksum(content);
  e.FetchedAt = timefmt::UTC(runenv::now());
  e.ContentBase64 = Base64Encode(content);
  e.MarkerCheck.Result = matched.empty() ? "pass" : "fail";
  e.MarkerCheck.MatchedMarkers = OrNull(matched);
  e.Kind = kind;
  e.RequestedTargets = OrNull(requested_targets);
  return e;
}

std::string EncodeQuarantine(const QuarantineEntry& e) {
  nlohmann::ordered_json check = nlohmann::ordered_json::object();
  check["result"] = e.MarkerCheck.Result;
  check["matched_markers"] = List(e.MarkerCheck.MatchedMarkers);
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["schema_version"] = 1;
  doc["url"] = e.URL;
  doc["checksum_sha256"] = e.ChecksumSHA256;
  doc["fetched_at"] = e.FetchedAt;
  doc["content_base64"] = e.ContentBase64;
  doc["marker_check"] = std::move(check);
  doc["kind"] = e.Kind;
  doc["requested_targets"] = List(e.RequestedTargets);
  return json::Write(doc, {.indent = true, .escape_html = true}) + "\n";
}

Status WriteQuarantine(const std::string& root, const QuarantineEntry& entry) {
  const std::string bytes = EncodeQuarantine(entry);
  Result<std::string> resolved = pathguard::ResolveRoot(root);
  if (!resolved.ok())
    return pathguard::RefuseUnverifiableRoot(QuarantinePath(root, entry.ChecksumSHA256),
                                             resolved.error());
  Status s = pathguard::GuardedWrite(*resolved, QuarantinePath(*resolved, entry.ChecksumSHA256),
                                     bytes, 0600);
  if (!s.ok()) return Wrap("write quarantine entry", std::move(s).take_error());
  return Status::Ok();
}

Result<QuarantineEntry> ReadQuarantine(const std::string& root, const std::string& checksum) {
  const std::string quoted = text::Quote(checksum);
  Result<std::string> bytes = fs::ReadRegularFile(QuarantinePath(root, checksum));
  if (!bytes.ok()) {
    Error cause = std::move(bytes).take_error();
    return WrapError(fmt::format("read quarantine entry {}: {}", quoted, cause.message), cause);
  }
  Result<QuarantineEntry> e = DecodeEntry(*bytes);
  if (!e.ok()) {
    Error cause = std::move(e).take_error();
    return WrapError(fmt::format("decode quarantine entry {}: {}", quoted, cause.message), cause);
  }
  if (e->SchemaVersion != 1)
    return MakeError(
        fmt::format("unsupported quarantine schema {} for {}", e->SchemaVersion, quoted));
  return e;
}

}  // namespace vorlane::thirdparty
