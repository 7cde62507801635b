#pragma once
// The `completion` command: shell completion scripts for bash, zsh, fish and
// PowerShell, generated from the command tree.
#include <memory>

#include "cli/command.h"

namespace vorlane::cli {

/// Builds the `completion` command with one subcommand per shell.
std::unique_ptr<Command> NewCompletionCommand();

/// The completion script for `shell` ("bash", "zsh", "fish", "powershell")
/// over the tree under `root`.
std::string CompletionScript(Command& root, const std::string& shell);

}  // namespace vorlane::cli
