#pragma once
// The installer: where a planned artifact lands, what lies there now, and the
// one transaction that installs, updates or removes a list of them together
// with the manifest of each scope root. A plan's destination is written in
// catalog form ("~/..." for the global scope, relative for the project); the
// installer turns it into an absolute path beneath the scope root and
// refuses anything that would leave it.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "integrations/claim.h"
#include "integrations/manifest.h"
#include "integrations/plans.h"

namespace vorlane::integrations {

/// What lies at a destination compared with its plan and manifest entry.
using LifecycleState = std::string;
inline constexpr std::string_view kNotInstalled = "not-installed";
inline constexpr std::string_view kCurrent = "current";
inline constexpr std::string_view kOutdated = "outdated";
inline constexpr std::string_view kModified = "modified";

/// One plan's destination as inspected. In JSON: "claim", "destination",
/// "state", "support_level", "managed", "registered".
struct Inspection {
  integrations::Claim Claim;
  std::string Destination;  ///< absolute
  LifecycleState State;
  std::string SupportLevel;
  bool Managed = false;     ///< the manifest entry exists and holds this claim
  bool Registered = false;  ///< the destination has a manifest entry at all
};

/// A plan's absolute destination and the manifest that governs it.
struct ResolvedDestination {
  std::string destination;  ///< absolute, cleaned
  std::string manifest;     ///< <absolute scope root>/.vorlane/integrations-manifest.json
};

/// A plan with its resolved destination.
struct resolvedPlan {
  PlannedArtifact plan;
  std::string destination;
  std::string manifest;
};

/// The operation of a transaction.
enum class MutationOp { kInstall = 0, kUpdate = 1, kUninstall = 2 };

/// What a committed transaction did not do: the absolute destinations it
/// skipped (outdated files it was not told to replace), in plan order, each
/// once.
struct MutationResult {
  std::vector<std::string> Skipped;
};

/// The installer for one project root and one home directory. Either root
/// may be empty; an operation that needs an empty one fails.
struct Manager {
  std::string ProjectRoot;  ///< root of the "project" scope
  std::string Home;         ///< root of the "global" scope
  /// Called with a display path and a whole warning text; none means no
  /// warnings.
  std::function<void(const std::string& display, const std::string& message)> Warn;

  /// The absolute destination beneath the scope root and its manifest path.
  /// Errors, in the order checked: "destination contains NUL", "unsupported
  /// scope %q", "%s root is required", "home destination requires global
  /// scope", "unsafe destination %q" (dot elements, doubled slashes, drive
  /// letters, UNC paths), "destination %q is outside %s root", and the path
  /// guard's refusal of a link on the way to the file or to the manifest.
  Result<ResolvedDestination> resolve(const PlannedArtifact& plan) const;

  /// `path` for messages: "~/..." under the home directory, relative under
  /// the project root, else as given; "/" separators.
  std::string tildeAbbrev(std::string_view path) const;

  /// The plan's destination and its state. Errors of resolve, of loading
  /// the manifest and of reading the file.
  Result<Inspection> Inspect(const PlannedArtifact& plan) const;

  /// Inspect for each plan, in order; the first error ends it.
  Result<std::vector<Inspection>> List(const std::vector<PlannedArtifact>& plans) const;

  /// One transaction over `plans`: every file and manifest ends in its new
  /// state, or all are put back as they were (a path that could not be put
  /// back is named on standard error). Manifests reach the disk before the
  /// files they describe; files get mode 0644, manifests 0600, new
  /// directories 0700. Nothing changes when resolving, loading or screening
  /// fails.
  Result<MutationResult> mutate(const std::vector<PlannedArtifact>& plans, bool force,
                                MutationOp op) const;
  Result<MutationResult> Install(const std::vector<PlannedArtifact>& plans, bool force) const;
  Result<MutationResult> UpdateArtifacts(const std::vector<PlannedArtifact>& plans,
                                         bool force) const;
  Result<MutationResult> Uninstall(const std::vector<PlannedArtifact>& plans, bool force) const;
};

/// A Manager for the working directory and the home directory, without
/// warnings. Errors of either lookup, as they are.
Result<Manager> integrationsManager();

/// The state of `destination` against `manifest` for `plan`. Errors: "read
/// artifact %q: %w" for anything but a missing file.
Result<Inspection> inspectResolved(const std::string& destination, const Manifest& manifest,
                                   const PlannedArtifact& plan);

/// The manifest at `path`, loaded into `manifests` on first use and taken
/// from there afterwards. Errors of loadManifest.
Result<Manifest*> loadManifestOnce(std::map<std::string, Manifest>& manifests,
                                   const std::string& path);

/// Lower-case hexadecimal SHA-256 of `bytes`.
std::string contentHash(std::string_view bytes);

/// True when `digest` equals one of the plan's legacy hashes, ignoring case.
bool matchesLegacyHash(const PlannedArtifact& plan, std::string_view digest);

/// True when `entry` holds `claim` (all six fields equal).
bool holdsClaim(const ManifestArtifact& entry, const Claim& claim);

/// The refusals of one plan against the manifest as loaded, and whether it
/// is skipped (an outdated file that install does not replace without force).
Result<bool> preflight(const Manifest& manifest, bool force, MutationOp op,
                       const resolvedPlan& plan);

/// For Markdown agents with a front-matter name: another ".md" file in the
/// destination's directory that declares the same name is refused, or with
/// `force` reported on standard error and passed over.
Status detectNameCollision(bool force, const resolvedPlan& plan);

/// A file write queued until the manifests are on disk.
struct pendingWrite {
  std::string destination;
  std::string content;
  mode_t mode = 0644;
};

/// Whether the plan's file is written, with the manifest entry updated in
/// memory either way.
Result<std::optional<pendingWrite>> planArtifactWrite(Manifest& manifest, bool force, MutationOp op,
                                                      const resolvedPlan& plan);

/// Drops the plan's claim; without claims left the file, its emptied parent
/// directories (up to the scope root) and the entry go.
Status applyUninstall(Manifest& manifest, const resolvedPlan& plan);

/// Removes `dir` and its parents while they are empty directories strictly
/// beneath `root`; a non-empty one ends it quietly, a symbolic link is
/// refused ("refusing symlink directory %q"). The root is never removed.
Status removeEmptyAncestors(const std::string& dir, const std::string& root);

/// True when the error says that a directory is not empty.
bool isDirectoryNotEmpty(const Error& e);

}  // namespace vorlane::integrations
