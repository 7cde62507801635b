/*
 * Defines the `adr` command with two subcommands that share a --scope flag. `new` resolves the
 * target directory from the scope, fills the record's content, asking only when standard input is
 * a terminal, and writes it. `list` resolves the same directory and prints the listing with
 * control characters escaped.
 */
#include <ostream>
#include <sstream>

#include "base/text.h"
#include "commands/commands.h"
#include "forms/run.h"
#include "generators/adr.h"
#include "generators/adr_form.h"

namespace vorlane::commands {

namespace {

void AddScopeFlag(cli::Command& c) {
  c.flags.String(
      "scope", 0, "project",
      "ADR scope: project (docs/adr, default) or global (~/.vorlane/adr, cross-project)");
}

}  // namespace

std::unique_ptr<cli::Command> newADRCmd() {
  auto adr = cli::NewCommand("adr", "Manage Architecture Decision Records");

  auto create = cli::NewCommand("new <title>", "Create a new ADR");
  create->args_check = cli::ExactArgs(1);
  AddScopeFlag(*create);
  create->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    // Scope resolution runs before anything is asked or written, so a scope that fails to resolve
    // aborts the command with that error.
    Result<std::string> dir = generators::resolveADRDir(cmd.GetString("scope"));
    if (!dir.ok()) return std::move(dir).take_error();
    generators::ADRContent content;
    content.Title = args[0];
    // Without a terminal nothing is asked and every section keeps its
    // placeholder.
    if (forms::stdinIsTerminal()) {
      Status asked = generators::askADRContent(content);
      if (!asked.ok()) return asked;
    }
    return generators::NewADR(*dir, content, cmd.Out());
  };
  adr->Add(std::move(create));

  auto list = cli::NewCommand("list", "List all ADRs in docs/adr/");
  AddScopeFlag(*list);
  list->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    Result<std::string> dir = generators::resolveADRDir(cmd.GetString("scope"));
    if (!dir.ok()) return std::move(dir).take_error();
    // The listing is buffered so that EscapeControls passes over the whole text before it reaches
    // the output.
    std::ostringstream listing;
    generators::ListADRs(*dir, listing);
    cmd.Out() << text::EscapeControls(listing.str());
    return Status::Ok();
  };
  adr->Add(std::move(list));
  return adr;
}

}  // namespace vorlane::commands
