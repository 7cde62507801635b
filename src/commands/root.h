#pragma once
// The root command and the process entry of the command tree.

namespace vorlane::commands {

/// Builds the command tree, runs the command named by the process arguments,
/// prints any error and ends the process with its exit status. Returns only on
/// success.
void Execute(int argc, char** argv);

}  // namespace vorlane::commands
