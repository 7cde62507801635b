#pragma once
// The guard wiring checks run the same way over the project's hook files and
// over the home directory's: a scope names the folder, its files, and how the
// findings name a file and the command that regenerates it.
#include <string>
#include <string_view>
#include <vector>

#include "hookspec/forms.h"
#include "validator/guard_wiring.h"
#include "validator/routing.h"

namespace vorlane::validator {

/// One set of hook files: the project's or the home directory's.
struct guardHookScope {
  std::string dir;                   ///< the project root or the home directory
  std::vector<hookspec::guardHookFile> files;  ///< in check order
  bool global = false;               ///< the home directory's files
};

/// How findings name a hook file: "<path> (<harness>)" in the project,
/// "~/<path> (<harness>, global scope)" in the home directory.
std::string guardHookFileLabel(const guardHookScope& scope, const hookspec::guardHookFile& f);

/// The command findings tell the user to run: "vorlane update" in the
/// project, "vorlane update harness" in the home directory.
std::string_view guardHookUpdateCommand(const guardHookScope& scope);

/// The wiring findings of every file of `scope`: files that cannot be used,
/// script commands that do not reach an executable script (project scripts
/// resolved from the root, home ones only when absolute), subcommand entries
/// without "type":"command" or in no accepted form; then, when any
/// subcommand entry was found, the binary probe's findings.
Findings guardHookResolvableIn(const guardHookScope& scope, std::string_view scriptMarker,
                               std::string_view subcommandMarker,
                               std::string_view subcommandText);

/// One warning per decoded file of `scope` that still runs the shell script
/// named by `scriptMarker`.
Findings guardHookShLegacyIn(const guardHookScope& scope, std::string_view scriptMarker);

/// At most one warning per decoded file of `scope`: the first marked command
/// that is exactly the older form `legacy` (kD2Legacy or kD11Legacy) and not
/// the current one.
Findings guardHookOlderFormIn(const guardHookScope& scope, std::string_view subcommandMarker,
                              std::string_view subcommandText, hookspec::GuardFormMatch legacy);

}  // namespace vorlane::validator
