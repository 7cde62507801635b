/*
 * Builds `roadmap move`, which takes exactly two words, name and target state, and returns
 * whatever generators::MoveRoadmap reports.
 */
#include "generators/roadmap_move.h"

#include <ostream>

#include "commands/commands.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newRoadmapMoveCmd() {
  auto c = cli::NewCommand(
      "move <name> <state>",
      "Move a roadmap between states (backlog|analyzing|wip|blocked|done|abandoned)");
  c->args_check = cli::ExactArgs(2);
  c->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    return generators::MoveRoadmap(args[0], args[1], cmd.Out(), cmd.Err());
  };
  return c;
}

}  // namespace vorlane::commands
