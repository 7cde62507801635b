#pragma once
// Scope redirects: a branch must not take committed documents out of
// governance by pointing a document directory of its working vorlane.yaml
// elsewhere. Compared against the origin anchor's directories.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "config/config.h"

namespace vorlane::validator {

/// The violations for the document directories of `cfg` that moved away
/// from the anchor's committed ones, in the order req_dir, roadmap_dir,
/// adr_dirs. Nothing unless the anchor is loaded with directories and a ref.
std::vector<std::string> scopeRedirectViolations(const config::ProjectConfig& cfg);

/// The names of the ".md" files committed under `dir` at `ref`.
Result<std::set<std::string>> mdBasenamesInGitTreeWithError(const std::string& ref,
                                                            const std::string& dir);

/// The names of the ".md" files found under each working directory, except
/// that a working directory that strictly contains a committed directory is
/// not walked.
std::set<std::string> mdBasenamesOnDisk(const std::vector<std::string>& working,
                                        const std::vector<std::string>& committed);

/// The committed names missing from `onDisk`, in byte order.
std::vector<std::string> scopeLostArtifacts(const std::set<std::string>& committed,
                                            const std::set<std::string>& onDisk);

/// The first `limit` names joined with ", ", and " (and N more)" when names
/// were left out (else "").
std::pair<std::string, std::string> formatLostArtifacts(const std::vector<std::string>& names,
                                                        size_t limit);

/// True when both lists name the same set of directories once cleaned
/// (order and repetition do not matter).
bool stringSlicesSameSet(const std::vector<std::string>& first,
                         const std::vector<std::string>& second);

}  // namespace vorlane::validator
