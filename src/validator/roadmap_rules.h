#pragma once
// The roadmap structure rules (roadmap_wave0_required, roadmap_gate_coverage,
// roadmap_duplicate_label, roadmap_unterminated_fence; their checks are
// declared in checks.h) and the reverse-link test of req_has_roadmap.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "config/config.h"

namespace vorlane::validator {

/// The exemption notice of roadmap_wave0_required for `count` wip roadmaps
/// dated before the Wave 0 cut-off.
std::string roadmapWave0ExemptNotice(int count);

/// True when a Done REQ without a roadmap reference of its own is named by
/// a roadmap: its file name is in `reqLinks` (the file names that roadmaps
/// give in their `req` field), or, when `traceIdIndex` is present and
/// `trace_id_field` is set, the REQ's own non-empty trace-id value is in it.
bool reqHasReverseLink(std::string_view reqFileName, std::string_view reqContent,
                       const std::set<std::string>& reqLinks,
                       const std::optional<std::set<std::string>>& traceIdIndex,
                       const config::ProjectConfig& cfg);

}  // namespace vorlane::validator
