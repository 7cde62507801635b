#pragma once
// The root command, the process entry of the command tree, and the report
// of an unknown first word.
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"

namespace vorlane::commands {

/// Builds the command tree, runs the command named by the process arguments,
/// prints any error and ends the process with its exit status. Returns only on
/// success.
void Execute(int argc, char** argv);

/// The root command `vorlane` with its subcommands registered.
std::unique_ptr<cli::Command> newRootCmd();

/// Runs `args` through a freshly built tree; returns the exit status and
/// writes what `Execute` would print to the given streams.
int ExecuteArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// True when the command's path begins with "vorlane guard".
bool isCommandUnderGuard(const cli::Command* cmd);

/// The report for an unknown first word, without the final line break.
bool formatUnknownCommandError(cli::Command& root, const Error& error, std::string* text);

/// The word of an unknown-command error text for `root_path`.
bool parseUnknownCommandError(const std::string& error_text, const std::string& root_path,
                              std::string* word);

/// The names a mistyped first word may be corrected to, in listing order.
std::vector<std::string> unknownCommandCandidates(cli::Command& root);

/// The candidate closest to `word` (distance at most 2 or a prefix match).
bool suggestCommand(const std::string& word, const std::vector<std::string>& candidates,
                    std::string* name);

/// Edit distance between two byte strings.
int levenshteinDistance(const std::string& a, const std::string& b);

}  // namespace vorlane::commands
