#include <ostream>

#include "commands/commands.h"
#include "config/config.h"
#include "generators/roadmap_lookup.h"
#include "generators/roadmap_show_json.h"

namespace vorlane::commands {

namespace {

std::unique_ptr<cli::Command> newRoadmapListCmd() {
  auto c = cli::NewCommand("list", "List all roadmaps grouped by state");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    VORLANE_TRY(cfg, config::Load());
    generators::ListRoadmaps(cfg, cmd.Out());
    return Status::Ok();
  };
  return c;
}

std::unique_ptr<cli::Command> newRoadmapShowCmd() {
  auto c = cli::NewCommand("show <name>", "Show a roadmap by name (partial match)");
  c->args_check = cli::ExactArgs(1);
  c->flags.Bool("json", 0, false,
                "Emit waves and per-ML status as a JSON document instead of the raw file");
  c->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    Status st = cmd.GetBool("json") ? generators::ShowRoadmapJSON(args[0], cmd.Out())
                                    : generators::ShowRoadmap(args[0], cmd.Out());
    if (st.ok()) return st;
    // A roadmap whose fences are broken cannot be shown faithfully: that is
    // reported apart from lookup failures, with its own exit status.
    if (const Error* usage = generators::AsUsageError(st.error())) {
      return ExitError(2, "vorlane roadmap: " + usage->message);
    }
    return st;
  };
  return c;
}

}  // namespace

std::unique_ptr<cli::Command> newRoadmapCmd() {
  auto roadmap = cli::NewCommand("roadmap", "Manage Roadmaps");
  // `new` and `move` are registered first and second, ahead of these.
  roadmap->Add(newRoadmapNewCmd());
  roadmap->Add(newRoadmapMoveCmd());
  roadmap->Add(newRoadmapListCmd());
  roadmap->Add(newRoadmapShowCmd());
  return roadmap;
}

}  // namespace vorlane::commands
