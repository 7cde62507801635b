#pragma once
// Showing one roadmap: its text framed by a header line, or a JSON document
// of its waves and the status and acceptance counts of each ML.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "roadmapdoc/lines.h"

namespace vorlane::generators {

/// A wave heading whose label the grammar rejects.
struct malformedWaveJSON {
  int line = 0;       ///< 1-based line of the heading
  std::string token;  ///< the label as the grammar reports it
};

/// The acceptance counts of one ML.
struct acceptanceJSON {
  int met = 0;
  int unmet = 0;
  int lapsed = 0;
  bool has_block = false;
};

/// One ML of a wave.
struct mlJSON {
  std::string id;
  std::string heading;        ///< the heading line without its leading "#"s, trimmed
  int line = 0;               ///< 1-based line of the heading
  std::string status_marker;  ///< the status line's text; empty when there is none
  bool status_found = false;  ///< whether the ML has a status line
  std::string status;         ///< "complete", "terminated" or "pending"
  acceptanceJSON acceptance;
};

/// One wave.
struct waveJSON {
  std::string label;
  int line = 0;  ///< 1-based line of the heading
  std::vector<mlJSON> mls;
};

/// The document of `roadmap show --json`.
struct roadmapShowDoc {
  std::string roadmap;  ///< the file name
  std::string path;     ///< the path as matched
  std::string state;    ///< the name of the folder holding the file
  std::vector<malformedWaveJSON> malformed_waves;
  std::vector<waveJSON> waves;
};

/// Line `index` (0-based) without its leading "#" characters, then trimmed
/// of white space; empty when the index is outside `lines`.
std::string headingText(const roadmapdoc::Lines& lines, int index);

/// The waves, MLs and malformed wave headings of `text` (lines inside code
/// fences skipped) for the roadmap at `path`.
roadmapShowDoc buildRoadmapShowDoc(std::string_view path, std::string_view text);

/// `doc` as JSON: members in their fixed order, indented by two blanks,
/// <, > and & left as they are, empty lists as [], no final line feed.
std::string formatRoadmapShowDoc(const roadmapShowDoc& doc);

/// The error of a roadmap that cannot be shown because a code fence is left
/// open; its text is `msg`.
Error UsageError(std::string msg);

/// The first error along `e`'s chain made by `UsageError`, or null.
const Error* AsUsageError(const Error& e);

/// Shows the single roadmap that `resolveRoadmapMatches` finds for `name`:
/// "── <file> ── [<STATE>] ──…", a blank line, its text, a line feed and
/// "Location: <path>". Several matches are listed on `out` and then fail
/// with "ambiguous match for <%q name>"; an open code fence fails with a
/// `UsageError` ("<file>: <fence message>") before anything is printed.
Status ShowRoadmap(std::string_view name, std::ostream& out);

/// As `ShowRoadmap`, but prints the `formatRoadmapShowDoc` document and a
/// line feed; several matches fail with "ambiguous match for <%q name> —
/// candidates: <paths joined by ", ">" and print nothing.
Status ShowRoadmapJSON(std::string_view name, std::ostream& out);

}  // namespace vorlane::generators
