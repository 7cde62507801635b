#pragma once
// Trace ids: a frontmatter field (named by `trace_id_field`) that pairs a
// REQ with the roadmap delivering it. The five traceid_* rules (their check
// validateTraceId is declared in checks.h), the collection of trace-id
// entries, and the REQ links that roadmaps give in their `req` field.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "project/readcache.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// One file that carries a trace id.
struct traceIdEntry {
  std::string reqID;  ///< the trace-id value, whatever the document kind
  std::string state;  ///< the lifecycle state the file sits in, or ""
  std::string path;   ///< the file's path as found
};

/// Roadmap entries of a flat project: the "*.md" files directly in
/// `roadmapDir`/<state> (states wip, done, backlog, analyzing, blocked,
/// abandoned), then those directly in `roadmapDir` (state ""). Read
/// failures append "traceid_read: could not inspect …" to `messages`.
std::vector<traceIdEntry> collectTraceIdEntries(const std::string& roadmapDir,
                                                const std::string& field, Findings& messages);

/// Roadmap entries of a by_agent project: the "*.md" files of every
/// `roadmapDir`/<namespace>/<state>, namespaces in their order.
std::vector<traceIdEntry> collectTraceIdEntriesByAgent(const std::string& roadmapDir,
                                                       const std::string& field, Findings& messages,
                                                       const config::ProjectConfig& cfg);

/// REQ entries of the documents `reqDocs` in their order; the state is the
/// name of the file's folder when that is a lifecycle state, else "".
std::vector<traceIdEntry> collectTraceIdEntriesFromDocs(const std::vector<project::Doc>& reqDocs,
                                                        const std::string& field,
                                                        Findings& messages);

/// The file names (last path element, backslashes read as slashes) of the
/// REQs that the project's roadmaps name in their `req` frontmatter field.
/// Read failures append "traceid_req_link_read: could not inspect …".
std::set<std::string> buildRoadmapReqLinks(Findings& messages, const config::ProjectConfig& cfg);

/// The trace-id values the project's roadmaps carry; nothing when
/// `trace_id_field` is empty. Read failures are appended to `messages`.
std::optional<std::set<std::string>> buildRoadmapTraceIdIndex(Findings& messages,
                                                              const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
