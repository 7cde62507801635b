#pragma once
// `vorlane init`: what other set-up commands share with it.
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::commands {

/// Installs the agents and skills of the harnesses `tools` in `scope`
/// ("project": beneath `dir`; "global": beneath the home directory), then
/// writes their rules blocks and hook entries into `dir`. Prints the
/// destinations and one "  ✓ <tool> agents and skills" line per tool on
/// `out`, notices and warnings on `err`. Does nothing for no tools.
Status installAITools(const std::vector<std::string>& tools, const std::string& dir,
                      const std::string& scope, std::ostream& out, std::ostream& err);

}  // namespace vorlane::commands
