/*
 * Builds the `note` command group with one `new <title>` subcommand, which requires exactly one
 * argument and hands it, with the command's output stream, to generators::NewNote.
 */
#include "commands/commands.h"
#include "generators/note.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newNoteCmd() {
  auto note = cli::NewCommand("note", "Manage vault knowledge notes");
  auto create = cli::NewCommand("new <title>", "Create a new knowledge note in vault/notes/");
  create->args_check = cli::ExactArgs(1);
  create->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    return generators::NewNote(args[0], cmd.Out());
  };
  note->Add(std::move(create));
  return note;
}

}  // namespace vorlane::commands
