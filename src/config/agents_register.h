#pragma once
// Registering an installed agent in the `agents:` list of a project's
// vorlane.yaml by a line edit that leaves the rest of the file as it was.
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::config {

/// Adds `agent` to the `agents:` list of the vorlane.yaml at `path` when the
/// file sets `roadmap_namespacing: by_agent` and does not list the agent
/// yet (`appendAgentTextual`). A missing file, another namespacing or an
/// agent already listed: nothing happens. Other read errors are returned.
Status AppendAgentToConfig(const std::string& project_root, const std::string& path,
                           const std::string& agent);

/// The line edit: inserts "  - <agent>" after the last item of the block
/// `agents:` (a line of its own at column 1, a comment may follow), or appends
/// such a block at the end when there is none; the new item takes the
/// indentation of the items already there. Refuses a file whose `agents:`
/// is written in flow form. Writes `path` in place after the containment
/// check against `project_root` (mode 0644 when created); an empty root is
/// refused as unverifiable.
Status appendAgentTextual(const std::string& project_root, const std::string& path,
                          std::string_view content, const std::string& agent);

}  // namespace vorlane::config
