#include "forge/resolve.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "git/git.h"

namespace vorlane::forge {

Status validateForge(std::string_view name) {
  for (std::string_view known : {"github", "gitlab", "bitbucket", "azure"})
    if (name == known) return Status::Ok();
  return MakeError("invalid forge " + text::Quote(name) +
                   ": accepted values are github, gitlab, bitbucket, azure");
}

std::optional<RemoteParts> splitRemoteURL(std::string_view raw) {
  std::string url = text::TrimSpace(raw);
  RemoteParts parts;
  if (url.starts_with("git@")) {
    std::string rest = url.substr(4);
    size_t colon = rest.find(':');
    if (colon == std::string::npos) return std::nullopt;
    parts.host = rest.substr(0, colon);
    parts.path = rest.substr(colon + 1);
    return parts;
  }
  std::string rest;
  bool known = false;
  for (std::string_view scheme : {"ssh://", "https://", "http://"}) {
    if (url.starts_with(scheme)) {
      rest = url.substr(scheme.size());
      known = true;
      break;
    }
  }
  if (!known) return std::nullopt;
  if (size_t at = rest.find('@'); at != std::string::npos) rest = rest.substr(at + 1);
  size_t slash = rest.find('/');
  parts.host = rest.substr(0, slash);
  if (slash != std::string::npos) parts.path = rest.substr(slash + 1);
  return parts;
}

std::string extractHost(std::string_view raw) {
  std::optional<RemoteParts> parts = splitRemoteURL(raw);
  return parts ? text::ToLower(parts->host) : "";
}

std::string forgeFromRemoteURL(std::string_view url) {
  const std::string host = extractHost(url);
  if (host.empty()) return "";
  if (host == kGitHubHost) return "github";
  if (host == kGitLabHost) return "gitlab";
  if (host == kBitbucketHost) return "bitbucket";
  if (host == kAzureHost || host.ends_with("." + std::string(kAzureHost)) ||
      host.ends_with(kAzureLegacySuffix))
    return "azure";
  return "";
}

std::string forgeFromCI(const std::string& dir) {
  if (fs::Lstat(path::Join(dir, ".gitlab-ci.yml")).ok()) return "gitlab";
  Result<fs::FileInfo> workflows = fs::Stat(path::Join(dir, ".github/workflows"));
  if (workflows.ok() && workflows->is_dir()) return "github";
  return "";
}

std::string gitRemoteURL(const std::string& dir) {
  git::Options opts;
  opts.clear_git_env = false;
  Result<std::string> out = git::Output(dir, {"remote", "get-url", "origin"}, opts);
  return out.ok() ? text::TrimSpace(*out) : "";
}

Result<Resolution> Resolve(std::string_view flag, std::string_view configured,
                           std::string_view originURL, const std::string& dir) {
  if (!flag.empty()) {
    Status s = validateForge(flag);
    if (!s.ok()) return std::move(s).take_error();
    return Resolution{std::string(flag), "flag"};
  }
  if (!configured.empty()) {
    Status s = validateForge(configured);
    if (!s.ok()) return std::move(s).take_error();
    return Resolution{std::string(configured), "config"};
  }
  if (!originURL.empty()) {
    std::string forge = forgeFromRemoteURL(originURL);
    if (!forge.empty()) return Resolution{forge, "remote"};
  }
  if (!dir.empty()) {
    std::string forge = forgeFromCI(dir);
    if (!forge.empty()) return Resolution{forge, "ci"};
  }
  return Resolution{"manual", "none"};
}

Result<Resolution> ResolveFromRepo(std::string_view flag, std::string_view configured,
                                   const std::string& dir) {
  return Resolve(flag, configured, gitRemoteURL(dir), dir);
}

}  // namespace vorlane::forge
