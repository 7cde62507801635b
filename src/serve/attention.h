#pragma once
// `/api/attention`: whether an agent waits for the user, from the signal
// file `<roadmap_dir>/.vorlane-attention.json`.
#include <string>
#include <string_view>

#include "config/config.h"
#include "serve/reply.h"

namespace vorlane::serve {

/// The signal file's name in the roadmap directory.
inline constexpr std::string_view kAttentionFile = ".vorlane-attention.json";

/// What the page's banner shows.
struct Attention {
  bool Active = false;
  std::string Roadmap, ML, Message, Level, Timestamp;
  bool operator==(const Attention&) const = default;
};

/// The signal in `content`: active with its text members `roadmap`, `ml`,
/// `message`, `level` and `timestamp` (keys in any case; other keys
/// ignored) when it is a JSON object whose members of those names are
/// texts or null; inactive otherwise.
Attention parseAttention(std::string_view content);

/// `/api/attention`: `active` and the members that are not empty; `active`
/// false alone when the file is missing, unreadable or not a signal.
Response attentionHandler(const Request& req, const config::ProjectConfig& cfg);

}  // namespace vorlane::serve
