#include "guard/credential.h"

#include <ostream>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "guard/credential_detect.h"
#include "guard/payload.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"

namespace vorlane::guard {

namespace {

constexpr const char* kDefaultRoadmapDir = "docs/roadmaps";

// The value part of a "key: value" line: leading blanks dropped, a comment
// cut off (with the blanks before it).
std::string LineValue(std::string_view rest) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    rest = rest.substr(0, hash);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  }
  return std::string(rest);
}

std::string Without(std::string_view s, std::string_view chars) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (chars.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

void Report(std::ostream& err, std::string_view verdict, std::string_view label) {
  err << "vorlane-credential-guard: " << verdict << " - possible " << label
      << " detected in tool payload.\n";
  err.flush();
  err.clear();
}

std::string Mode(const std::string& dir, const std::string& def) {
  return credReadModeWithDefault(dir.empty() ? "vorlane.yaml" : path::Join(dir, "vorlane.yaml"),
                                 def);
}

}  // namespace

std::string credReadModeWithDefault(const std::string& yaml_path, const std::string& def) {
  Result<std::string> content = fs::ReadRegularFile(yaml_path);
  if (!content.ok()) return def;
  std::vector<std::string> lines = text::Split(*content, "\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("credential_guard:")) continue;
    for (size_t k = i + 1; k <= i + 5 && k < lines.size(); ++k) {
      size_t at = lines[k].find("mode:");
      if (at == std::string::npos) continue;
      std::string value = Without(LineValue(std::string_view(lines[k]).substr(at + 5)), "'\"");
      return value == "warn" || value == "block" ? value : def;
    }
  }
  return def;
}

std::string credReadRoadmapDir(const std::string& yaml_path) {
  Result<std::string> content = fs::ReadRegularFile(yaml_path);
  if (!content.ok()) return kDefaultRoadmapDir;
  text::SplitIter lines{*content, "\n"};
  for (std::string_view line; lines.Next(&line);) {
    if (!line.starts_with("roadmap_dir:")) continue;
    std::string v = Without(LineValue(line.substr(12)), "\r'\"");
    if (v.empty() || v.starts_with("/") || v.starts_with("../") ||
        v.find("/../") != std::string::npos || (v.size() > 2 && v.ends_with("/..")) || v == "..")
      return kDefaultRoadmapDir;
    return v;
  }
  return kDefaultRoadmapDir;
}

void credWriteAttention(const std::string& wd, const std::string& roadmap_dir,
                        std::string_view label) {
  const std::string timestamp = timefmt::UTC(runenv::now());
  const std::string message = "Possible " + std::string(label) +
                              " detected in tool payload - review before materializing "
                              "credentials in plain text.";
  const std::string line = R"({"tool":"credential-guard","message":)" +
                           json::QuoteString(message, false) +
                           R"(,"level":"action_required","timestamp":")" + timestamp + "\"}\n";
  Result<std::string> root = pathguard::ResolveRoot(wd);
  if (!root.ok()) return;
  const std::string target =
      path::Join({*root, roadmap_dir, std::string_view(kCredentialAttentionFile)});
  if (!pathguard::RejectAndReport(*root, target).ok()) return;
  if (!fs::MkdirAll(path::Dir(target), 0755).ok()) return;
  (void)pathguard::WriteInPlace(*root, target, line, 0644, pathguard::WriteMode::kTruncate);
}

int RunCredential(int in_fd, std::chrono::milliseconds idle, std::ostream& out,
                  std::ostream& err) {
  // A harness that keeps standard input open gets what arrived scanned.
  const std::string payload = DrainStdin(in_fd, idle).payload;
  Result<std::string> wd = runenv::getwd();
  if (!wd.ok()) return 0;
  if (!fs::Lstat(path::Join(*wd, "vorlane.yaml")).ok()) return 0;
  const std::string label = credDetect(payload);
  if (label.empty()) return 0;
  if (Mode(*wd, "warn") == "block") {
    Report(err, "blocked", label);
    return 2;
  }
  Report(err, "warning", label);
  credWriteAttention(*wd, credReadRoadmapDir(path::Join(*wd, "vorlane.yaml")), label);
  return 0;
}

int RunCredentialGlobal(int in_fd, std::chrono::milliseconds idle, std::ostream& out,
                        std::ostream& err) {
  const std::string payload = DrainStdin(in_fd, idle).payload;
  const std::string label = credDetect(payload);
  if (label.empty()) return 0;
  Result<std::string> got = runenv::getwd();
  const std::string wd = got.ok() ? std::move(got).value() : std::string();
  if (Mode(wd, "block") == "block") {
    Report(err, "blocked", label);
    return 2;
  }
  Report(err, "warning", label);
  const std::string roadmaps = wd.empty() ? kDefaultRoadmapDir : path::Join(wd, kDefaultRoadmapDir);
  if (Result<fs::FileInfo> info = fs::Stat(roadmaps); info.ok() && info->is_dir())
    credWriteAttention(wd, kDefaultRoadmapDir, label);
  return 0;
}

}  // namespace vorlane::guard
