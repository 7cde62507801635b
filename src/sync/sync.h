#pragma once
// Tracker sync: every open REQ without a linked issue becomes one new issue,
// and the issue's identifier is written back into the REQ as a link line,
// so the next run skips it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::sync {

/// The outcome for one REQ file: skipped, failed (Error set) or synced
/// (IssueID set).
struct SyncResult {
  std::string REQPath;  ///< as the locator listed it
  std::string IssueID;  ///< the issue created in this run
  bool Skipped = false;  ///< not open, or already linked
  std::optional<vorlane::Error> Error;
};

/// Creates one issue from a title and a description; returns its identifier.
using IssueCreator =
    std::function<Result<std::string>(const std::string& title, const std::string& description)>;

/// The error when the locator lists no REQ file: "sync: no REQ files found
/// in req_dir %q — check req_dir in vorlane.yaml" (kNotFound, the folder
/// as its subject).
vorlane::Error ErrNoREQsFound(const std::string& req_dir);

/// True when `e` is ErrNoREQsFound; `req_dir` receives its folder.
bool IsNoREQsFound(const vorlane::Error& e, std::string* req_dir);

/// Notices for standard error (a secret read from vorlane.yaml).
using Warn = std::function<void(const std::string& line)>;

/// Builds the Linear client (its error returned as it is, nothing else
/// done), then syncToProvider with the field "linear_issue".
Result<std::vector<SyncResult>> SyncToLinear(const Warn& warn);

/// The same for Jira and the field "jira_issue".
Result<std::vector<SyncResult>> SyncToJira(const Warn& warn);

/// One result per REQ file in ResolveREQFiles order. Errors of its own:
/// "sync: resolve REQ files: %w", ErrNoREQsFound, "sync: cannot verify
/// containment: %w". A REQ is written only after its containment check
/// passed and its issue was created, through a temporary file renamed over
/// it with its mode kept.
Result<std::vector<SyncResult>> syncToProvider(const IssueCreator& create,
                                               const std::string& field);

/// The warning for a secret read from vorlane.yaml, naming the key.
std::string SecretInConfigWarning(const std::string& key);

}  // namespace vorlane::sync
