// The `third-party` subcommand of `agents` and `skills` takes its place in
// the family through this constructor; this build has none.
#include "commands/lifecycle.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newThirdPartyCmd(const std::string&) { return nullptr; }

}  // namespace vorlane::commands
