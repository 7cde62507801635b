/*
 * Links open REQ files to an issue tracker. SyncToLinear and SyncToJira load the configuration and
 * build their client, then hand it to SyncWith. SyncWith reports secrets read from the config file
 * through the optional warn callback and wraps the client's CreateIssue as an IssueCreator for
 * syncToProvider. syncToProvider loads the configuration again, lists the REQ files and handles
 * each one in turn: read it, skip it if it is closed or already linked, check that its path stays
 * under the project root, create the issue, check the identifier and write it back. A failure in
 * one file is recorded in that file's SyncResult and the loop goes on; only setup failures end the
 * whole call with an error.
 */
#include "sync/sync.h"

#include <fmt/format.h>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/config.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/reqs.h"
#include "project/root.h"
#include "sync/clients.h"
#include "sync/reqtext.h"

namespace vorlane::sync {

namespace {

// Shared prefix: ErrNoREQsFound builds its message from it and IsNoREQsFound recognises the error
// by it, so a change here changes both together.
constexpr std::string_view kNoREQs = "sync: no REQ files found in req_dir ";

// An identifier goes into the REQ as one line: a reply that holds a line
// break or another control character would rewrite the document.
bool SingleLine(std::string_view id) {
  // Rejects bytes below 0x20, tab included, and DEL. Bytes from 0x80 up, as in UTF-8, pass, and an
  // empty identifier counts as one line.
  for (unsigned char c : id)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

template <typename Client>
Result<std::vector<SyncResult>> SyncWith(Result<Client> client, const std::string& field,
                                         const Warn& warn) {
  // A client that could not be built is returned with its own error, before any warning is given
  // or any file is read.
  if (!client.ok()) return std::move(client).take_error();
  // An empty Warn skips the warnings; otherwise one warning is given for each key listed in
  // SecretsFromFile.
  if (warn)
    for (const std::string& key : client->SecretsFromFile) warn(SecretInConfigWarning(key));
  const Client& c = *client;
  // The lambda keeps a reference into client, which stays alive until syncToProvider returns.
  return syncToProvider(
      [&c](const std::string& title, const std::string& description) {
        return c.CreateIssue(title, description);
      },
      field);
}

}  // namespace

vorlane::Error ErrNoREQsFound(const std::string& req_dir) {
  vorlane::Error e = MakeError(fmt::format("{}{} — check req_dir in vorlane.yaml", kNoREQs,
                                           text::Quote(req_dir)),
                               ErrorKind::kNotFound);
  e.subject = req_dir;
  return e;
}

bool IsNoREQsFound(const vorlane::Error& e, std::string* req_dir) {
  // Both the kind and the message prefix must match, so no other kNotFound error is taken for this
  // one; req_dir may be null when only the answer is needed.
  if (e.kind != ErrorKind::kNotFound || !e.message.starts_with(kNoREQs)) return false;
  if (req_dir != nullptr) *req_dir = e.subject;
  return true;
}

std::string SecretInConfigWarning(const std::string& key) {
  return fmt::format(
      "warning: {} is read from vorlane.yaml, where everyone who can read the repository sees "
      "it; set it in the environment instead",
      key);
}

Result<std::vector<SyncResult>> SyncToLinear(const Warn& warn) {
  VORLANE_TRY(cfg, config::Load());
  return SyncWith(NewLinearClient(cfg), "linear_issue", warn);
}

Result<std::vector<SyncResult>> SyncToJira(const Warn& warn) {
  VORLANE_TRY(cfg, config::Load());
  return SyncWith(NewJiraClient(cfg), "jira_issue", warn);
}

Result<std::vector<SyncResult>> syncToProvider(const IssueCreator& create,
                                               const std::string& field) {
  VORLANE_TRY(cfg, config::Load());
  Result<std::vector<std::string>> files = project::ResolveREQFiles(cfg);
  if (!files.ok()) return Wrap("sync: resolve REQ files", std::move(files).take_error());
  // An empty list ends the call with ErrNoREQsFound instead of returning zero results.
  if (files->empty()) return ErrNoREQsFound(cfg.REQDir);
  Result<std::string> resolved = project::Root();
  if (!resolved.ok())
    return Wrap("sync: cannot verify containment", std::move(resolved).take_error());
  const std::string& root = *resolved;

  std::vector<SyncResult> results;
  for (const std::string& file : *files) {
    SyncResult r;
    r.REQPath = file;
    // Stores the error in this file's result and moves that result into results; every caller
    // follows it with continue, because r has been moved from.
    auto fail = [&](vorlane::Error e) {
      r.Error = std::move(e);
      results.push_back(std::move(r));
    };
    Result<std::string> text = fs::ReadRegularFile(file);
    if (!text.ok()) {
      fail(Wrap("read file", std::move(text).take_error()));
      continue;
    }
    // Skipped when the REQ is not open or when field already holds a value, which is what makes a
    // second run leave linked REQs alone.
    if (!isStatusOpen(*text) || !extractField(*text, field).empty()) {
      r.Skipped = true;
      results.push_back(std::move(r));
      continue;
    }
    // The REQ must be writable before the issue exists: an issue whose link
    // cannot be recorded would be created again by the next run.
    const std::string target = path::IsAbs(file) ? file : path::Join(root, file);
    if (Status s = pathguard::RejectAndReport(root, target); !s.ok()) {
      fail(std::move(s).take_error());
      continue;
    }
    Result<std::string> id = create(extractREQTitle(*text), extractMotivation(*text));
    if (!id.ok()) {
      fail(std::move(id).take_error());
      continue;
    }
    if (!SingleLine(*id)) {
      fail(MakeError(fmt::format("tracker returned an issue identifier that is not one line: {}",
                                 text::Quote(*id))));
      continue;
    }
    const std::string updated = injectField(*text, field, *id);
    // Writes to the same target the guard already accepted, with mode 0644.
    if (Status s = pathguard::WriteInPlace(root, target, updated, 0644, pathguard::WriteMode::kTruncate);
        !s.ok()) {
      fail(Wrap("write file", std::move(s).take_error()));
      continue;
    }
    r.IssueID = *id;
    results.push_back(std::move(r));
  }
  return results;
}

}  // namespace vorlane::sync
