#pragma once
// Which forge hosts the repository: an explicit flag, the configuration key
// `forge`, the host of the `origin` remote or the repository's CI files, in
// that order, and which of them decided. No state.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::forge {

/// The public hosts the remote is recognised by.
inline constexpr std::string_view kGitHubHost = "github.com";
inline constexpr std::string_view kGitLabHost = "gitlab.com";
inline constexpr std::string_view kBitbucketHost = "bitbucket.org";
inline constexpr std::string_view kAzureHost = "dev.azure.com";
inline constexpr std::string_view kAzureSSHHost = "ssh.dev.azure.com";
inline constexpr std::string_view kAzureLegacySuffix = ".visualstudio.com";

/// A resolved forge: "github", "gitlab", "bitbucket", "azure" or "manual",
/// and the source that decided ("flag", "config", "remote", "ci", "none").
struct Resolution {
  std::string forge;
  std::string source;
};

/// The first source that decides: `flag`, then `configured` (each checked
/// with validateForge, whose error is returned unchanged), then the host of
/// `originURL`, then the CI files of `dir`; ("manual", "none") otherwise.
/// Empty texts are values not given.
Result<Resolution> Resolve(std::string_view flag, std::string_view configured,
                           std::string_view originURL, const std::string& dir);

/// Resolve with the origin URL read from `dir`.
Result<Resolution> ResolveFromRepo(std::string_view flag, std::string_view configured,
                                   const std::string& dir);

/// Fails with "invalid forge %q: accepted values are github, gitlab,
/// bitbucket, azure" unless `name` is exactly one of them.
Status validateForge(std::string_view name);

/// The forge of a remote URL's host, or "" (self-hosted forges are never
/// recognised; a port makes the host unknown).
std::string forgeFromRemoteURL(std::string_view url);

/// The lower-case host of a git@, ssh://, https:// or http:// URL, port
/// kept; "" for any other form.
std::string extractHost(std::string_view url);

/// The host and the path of a remote address as extractHost reads it
/// (`git@host:path`, or ssh://, https:// or http:// with any user part up to
/// the first "@" dropped); nothing for any other form.
struct RemoteParts {
  std::string host;
  std::string path;
};
std::optional<RemoteParts> splitRemoteURL(std::string_view url);

/// "gitlab" when `dir` holds an entry .gitlab-ci.yml, else "github" when it
/// holds a directory .github/workflows, else "".
std::string forgeFromCI(const std::string& dir);

/// `git remote get-url origin` run in `dir`, trimmed; "" on any failure.
std::string gitRemoteURL(const std::string& dir);

}  // namespace vorlane::forge
