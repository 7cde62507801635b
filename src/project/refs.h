#pragma once
// Links between documents: reading the path a document gives after a link
// field, and finding the file it names on disk, also after the target moved.
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace vorlane::project {

/// The ".md" path a document gives after `field`: the first trimmed line
/// whose part before its first ":" equals `field` in any case decides when
/// its value is empty or a lone "-", "–" or "—" (no reference); otherwise
/// its first word, stripped of quotes and backquotes, is the reference when
/// it ends with ".md", else the next matching line is tried. "" when none.
std::string ExtractRefPath(std::string_view text, std::string_view field);

/// ExtractRefPath under the name the validator's rules use.
inline std::string extractRefPath(std::string_view text, std::string_view field) {
  return ExtractRefPath(text, field);
}

/// True when one of `fields` (each trimmed, one trailing ":" dropped, empty
/// ones skipped) carries a reference in `text`.
bool contentHasStructuredRefValue(std::string_view text, const std::vector<std::string>& fields);

/// `ref` with every backslash turned into "/", then expanded with ExpandPath.
std::string normalizeRefSeparator(std::string_view ref);

/// True when the normalised reference exists (relative to the working
/// directory).
bool referenceExists(std::string_view ref);

/// Where a reference leads. One path, not stale: the reference itself. One
/// path, stale: the same file found at another path. Several: an ambiguous
/// link. None: a missing target.
struct RefMatch {
  std::vector<std::string> paths;
  bool stale = false;
};

/// The normalised reference when it exists; otherwise, when the reference
/// has a folder part, the `req_files` with its base name (stale).
RefMatch resolveREQRefStatus(const std::vector<std::string>& req_files, std::string_view ref);

/// True when the folder that holds `ref` (as written) is named after a
/// lifecycle state.
bool isStaleRoadmapStateRef(std::string_view ref);

/// The normalised reference when it exists; otherwise, when the reference
/// lies in a lifecycle-state folder, the entries of that name in every
/// state folder of the project (stale).
RefMatch ResolveRoadmapRef(std::string_view ref, const config::ProjectConfig& cfg);

/// ResolveRoadmapRef under the name the validator's rules use.
inline RefMatch resolveRoadmapRefStatus(std::string_view ref, const config::ProjectConfig& cfg) {
  return ResolveRoadmapRef(ref, cfg);
}

}  // namespace vorlane::project
