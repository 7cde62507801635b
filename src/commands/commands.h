#pragma once
// Constructors of the top-level commands, each defined in its own file.
#include <memory>

#include "cli/command.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newHelpCmd();
std::unique_ptr<cli::Command> newVersionCmd();

}  // namespace vorlane::commands
