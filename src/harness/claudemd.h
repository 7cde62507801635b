#pragma once
// The CLAUDE.md a new project starts with: the project's stack, package
// manager, git hook, CI gate and agents, then the governance rules block.
// Written only when the file does not exist yet; afterwards only its rules
// block is refreshed.
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::harness {

/// Build, test and lint commands of a back end.
struct BackendCommands {
  std::string build, test, lint;
};

/// The commands of `backend` ("go", "java", "node", "python"; node's run
/// through `pkg_manager`); empty texts for any other value.
BackendCommands backendCommands(std::string_view backend, std::string_view pkg_manager);

/// The document without the rules block, dated `date` ("YYYY-MM-DD"); it
/// ends with one newline.
std::string composeClaudeMD(const ScaffoldConfig& cfg, std::string_view date);

/// Writes CLAUDE.md in the current directory (the project root): the
/// document dated today (local time) followed by the rules block when the
/// file is new, otherwise only the block refreshed. Prints "  ✓ CLAUDE.md"
/// on `out` on success; fails with "updating CLAUDE.md: <cause>".
Status generateClaudeMD(const ScaffoldConfig& cfg, std::ostream& out);

}  // namespace vorlane::harness
