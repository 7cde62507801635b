/*
 * Registers `vorlane version`, which prints "vorlane" and the VORLANE_VERSION value, and always
 * succeeds.
 */
#include <ostream>

#include "commands/commands.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newVersionCmd() {
  auto c = cli::NewCommand("version", "Print vorlane version");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    cmd.Out() << "vorlane " << VORLANE_VERSION << "\n";
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
