#pragma once
// The quarantine: fetched third-party text waits here, one JSON file per
// distinct content named by its digest, until a reviewer approves it and
// `install` reads it back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::thirdparty {

/// The outcome of the boundary-marker check.
struct MarkerCheck {
  std::string Result;  ///< "fail" when a marker was found, else "pass"
  std::optional<std::vector<std::string>> MatchedMarkers;  ///< null when none
  bool operator==(const MarkerCheck&) const = default;
};

/// One quarantine entry; members in the order of the file's keys.
struct QuarantineEntry {
  int64_t SchemaVersion = 1;
  std::string URL;             ///< redacted (RedactURL)
  std::string ChecksumSHA256;  ///< Checksum of the content; also the file name
  std::string FetchedAt;       ///< UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string ContentBase64;   ///< the content, standard Base64 with padding
  thirdparty::MarkerCheck MarkerCheck;
  std::string Kind;            ///< "agent" or "skill"
  std::optional<std::vector<std::string>> RequestedTargets;  ///< null when none were named
  bool operator==(const QuarantineEntry&) const = default;

  /// The content bytes. Error: "decode quarantine content: %w".
  Result<std::string> DecodeContent() const;
};

/// `<root>/.vorlane/thirdparty-quarantine/<checksum>.json`.
std::string QuarantinePath(const std::string& root, const std::string& checksum);

/// The entry for `content` fetched from `url` now (runenv::now); empty
/// lists are recorded as null.
QuarantineEntry NewQuarantineEntry(const std::string& url, const std::string& content,
                                   const std::vector<std::string>& matched,
                                   const std::string& kind,
                                   const std::vector<std::string>& requested_targets);

/// The file bytes: schema 1, two-space JSON in the record's key order, <, >
/// and & escaped, one final line feed.
std::string EncodeQuarantine(const QuarantineEntry& entry);

/// Writes the entry's file (mode 0600, new directories 0700) through the
/// guarded writer under the resolved root. An unresolvable root gives the
/// unverifiable-root refusal; a failed write "write quarantine entry: %w".
Status WriteQuarantine(const std::string& root, const QuarantineEntry& entry);

/// Reads the entry named `checksum` (the root taken as it is). Errors:
/// "read quarantine entry %q: %w", "decode quarantine entry %q: %w",
/// "unsupported quarantine schema %d for %q". Unknown keys are ignored;
/// the name, digest and content are not compared here.
Result<QuarantineEntry> ReadQuarantine(const std::string& root, const std::string& checksum);

}  // namespace vorlane::thirdparty
