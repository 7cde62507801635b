#pragma once
// `release tag <version>`: an annotated release tag created on GitHub
// through its API (a tag object, then the ref that points at it), after
// every precondition holds: a clean tree, a default branch level with
// origin, no such tag yet, GitHub with its client, a local view of the
// default branch that agrees with the forge, version files and a changelog
// section at the tagged commit that carry the version, and a git identity.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/config.h"
#include "forge/runners.h"

namespace vorlane::gitflow {

/// The collaborators of one release run.
struct ReleaseTagDeps {
  forge::GitExec git;
  /// The content of `path` in `commit`, exactly as stored.
  std::function<Result<std::string>(const std::string& commit, const std::string& path)>
      readCommittedFile;
  std::ostream* out = nullptr;
  std::string configuredForge;
  std::string repoDir = ".";
  forge::AvailFn avail;  ///< optional: the adapter's default probe
  forge::ForgeAPIExec forgeAPI;
};

/// Tags `version` ("1.4.0", "v1.4.0" or "V1.4.0" give the tag v1.4.0).
Status runReleaseTag(std::string_view version, const ReleaseTagDeps& deps);

/// The real collaborators.
ReleaseTagDeps defaultReleaseTagDeps(const config::ProjectConfig& cfg, std::ostream& out);

/// `git --no-replace-objects show <commit>:<path>`, output untouched.
Result<std::string> defaultReleaseReadCommittedFile(const std::string& commit,
                                                    const std::string& path);

/// The first `Version = "…"` of the source file.
Result<std::string> extractVersionConstant(std::string_view content);
/// The top-level text member `version` of npm/package.json.
Result<std::string> extractNpmVersion(std::string_view content);
/// The first line `version = "…"` of pypi/pyproject.toml.
Result<std::string> extractPyprojectVersion(std::string_view content);

/// The path of the source file that holds the tool's Version constant.
inline constexpr std::string_view kVersionSourcePath = "internal/version/version.cpp";

}  // namespace vorlane::gitflow
