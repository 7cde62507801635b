/*
 * Answers /api/attention from the signal file in the roadmap directory. The file is decoded
 * leniently into an Attention, and its non-empty text members are echoed beside an active flag.
 */
#include "serve/attention.h"

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"

namespace vorlane::serve {

namespace {

// The member of `a` that `key` names, compared without ASCII case.
std::string* memberFor(Attention& a, std::string_view key) {
  std::string lower(key);
  // Only ASCII letters are lowered, so "ROADMAP" or "Ml" still find their member.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "roadmap") return &a.Roadmap;
  if (lower == "ml") return &a.ML;
  if (lower == "message") return &a.Message;
  if (lower == "level") return &a.Level;
  if (lower == "timestamp") return &a.Timestamp;
  return nullptr;
}

}  // namespace

Attention parseAttention(std::string_view content) {
  Result<nlohmann::json> doc = json::Decode(content);
  if (!doc.ok() || !doc->is_object()) return {};
  Attention a;
  for (const auto& [key, value] : doc->items()) {
    std::string* member = memberFor(a, key);
    if (member == nullptr || value.is_null()) continue;
    // A known key holding a number, array or object voids the whole signal: {"level": 3} gives an
    // inactive result. Unknown keys never do.
    if (!value.is_string()) return {};
    *member = value.get<std::string>();
  }
  a.Active = true;  // the file exists only while attention is needed
  return a;
}

Response attentionHandler(const Request&, const config::ProjectConfig& cfg) {
  Attention a;
  if (Result<std::string> content =
          fs::ReadRegularFile(path::Join(cfg.RoadmapDir, std::string(kAttentionFile)));
      content.ok())
    a = parseAttention(*content);
  nlohmann::ordered_json reply;
  reply["active"] = a.Active;
  auto put = [&](const char* key, const std::string& v) {
    if (!v.empty()) reply[key] = v;
  };
  put("roadmap", a.Roadmap);
  put("ml", a.ML);
  put("message", a.Message);
  put("level", a.Level);
  put("timestamp", a.Timestamp);
  return JSONReply(reply);
}

}  // namespace vorlane::serve
