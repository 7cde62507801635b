/*
 * Builds the `req` command, whose three subcommands each hand their arguments to a generator:
 * `new` creates a REQ and, unless --no-roadmap is set, its roadmap; `list` prints the REQs; `move`
 * sets a REQ's status.
 */
#include <ostream>
#include <sstream>

#include "base/text.h"
#include "commands/commands.h"
#include "generators/req.h"
#include "generators/req_chain.h"
#include "generators/req_wizard.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newReqCmd() {
  auto req = cli::NewCommand("req", "Manage Requirements");

  auto create =
      cli::NewCommand("new <title>", "Create a new REQ (and its roadmap, unless --no-roadmap)");
  create->args_check = cli::ExactArgs(1);
  create->flags.String("agent", 0, "", "Agent namespace in by_agent projects");
  create->flags.Bool(
      "no-roadmap", 0, false,
      "Create the REQ only, without a roadmap (deliberate: leaves the REQ unlinked)");
  create->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    generators::ReqNewRequest request{args[0], cmd.GetString("agent"), cmd.GetBool("no-roadmap")};
    // The generator reaches its interactive wizard through this hook, so it is pointed at
    // runReqWizard on every run, before runReqNew is called.
    generators::reqNewWizard = generators::runReqWizard;
    return generators::runReqNew(request, cmd.Out(), cmd.Err());
  };
  req->Add(std::move(create));

  auto list = cli::NewCommand("list", "List all REQs in docs/req/");
  list->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // The listing is buffered so all of it passes through EscapeControls. It is printed even when
    // ListREQs fails, and that status is returned afterwards.
    std::ostringstream listing;
    Status listed = generators::ListREQs(listing);
    cmd.Out() << text::EscapeControls(listing.str());
    return listed;
  };
  req->Add(std::move(list));

  auto move = cli::NewCommand("move <name> <status>", "Update a REQ status in place");
  move->args_check = cli::ExactArgs(2);
  move->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    return generators::MoveREQ(args[0], args[1], cmd.Out(), cmd.Err());
  };
  req->Add(std::move(move));
  return req;
}

}  // namespace vorlane::commands
