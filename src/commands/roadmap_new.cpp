/*
 * Builds `roadmap new`, whose handler takes one of four paths: --from-req generates the roadmap
 * from that REQ; otherwise --req links the given REQ file; otherwise, on a terminal with REQ files
 * present, the user picks one from a form; otherwise only a title is used. Every path except the
 * no-REQ hint ends in a generator call that receives the agent, the force flag and both streams.
 */
#include "generators/roadmap_new.h"

#include <ostream>

#include "base/path.h"
#include "commands/commands.h"
#include "config/config.h"
#include "forms/run.h"
#include "project/locators.h"
#include "project/reqs.h"

namespace vorlane::commands {

namespace {

/// The REQ the user picks to link the new roadmap to.
Result<std::string> pickREQ(const std::vector<std::string>& files) {
  std::vector<forms::Option> options;
  // Each option shows the file's base name and yields its full path.
  for (const std::string& f : files) options.push_back({path::Base(f), f});
  forms::Form form;
  form.groups.push_back(
      {{forms::Select("req", "Select a REQ to link this roadmap to:", std::move(options))}, {}});
  Status shown = forms::showForm(form);
  if (!shown.ok()) return Wrap("wizard", std::move(shown).take_error());
  return form.Value("req");
}

Status runRoadmapNew(cli::Command& cmd, const cli::Args& args) {
  cmd.silence_usage = true;
  const std::string& agent = cmd.GetString("agent");
  const bool force = cmd.GetBool("force");
  // --from-req wins over --req, --title and the positional title, which are then ignored.
  const std::string& fromREQ = cmd.GetString("from-req");
  if (!fromREQ.empty())
    return generators::NewRoadmapFromREQ(fromREQ, agent, force, cmd.Out(), cmd.Err());

  std::string title = cmd.GetString("title");
  // --title wins over the positional word; with neither, the title may still come from a REQ name
  // below.
  if (title.empty() && !args.empty()) title = args[0];
  const std::string& reqFlag = cmd.GetString("req");
  if (!reqFlag.empty()) {
    if (title.empty()) title = generators::titleFromREQName(path::Base(reqFlag));
    return generators::NewRoadmapFromContent(title, reqFlag, "", agent, force, cmd.Out(),
                                             cmd.Err());
  }

  VORLANE_TRY(cfg, config::Load());
  auto files = project::ResolveREQFiles(cfg);
  if (!files.ok()) return Wrap("roadmap new: resolve REQ files", std::move(files).take_error());
  std::string chosen;
  if (forms::stdinIsTerminal() && !files->empty()) {
    Result<std::string> picked = pickREQ(*files);
    if (!picked.ok()) return std::move(picked).take_error();
    chosen = *picked;
  } else if (files->empty() && args.empty()) {
    cmd.Err() << "Nenhuma REQ encontrada. Crie uma REQ primeiro com '" << project::ReqNewLine(cfg)
              << "'.\n";
    return Status::Ok();
  }
  if (title.empty() && !chosen.empty()) title = generators::titleFromREQName(path::Base(chosen));
  // Without a terminal nothing was picked: a roadmap with neither a title
  // nor a REQ would be an empty shell named after the date alone.
  if (title.empty())
    return MakeError(
        "roadmap new: a title is required without a terminal — pass it as an argument or with "
        "--title, or link a REQ with --req or --from-req");
  // An empty `chosen` creates the roadmap with no REQ link.
  return generators::NewRoadmapFromContent(title, chosen, "", agent, force, cmd.Out(), cmd.Err());
}

}  // namespace

std::unique_ptr<cli::Command> newRoadmapNewCmd() {
  auto c = cli::NewCommand("new [title]", "Create a new roadmap from a REQ");
  // The title is optional: zero or one positional word.
  c->args_check = cli::MaximumNArgs(1);
  c->flags.String("title", 't', "", "Roadmap title");
  c->flags.String("req", 'r', "", "Path to the linked REQ file");
  c->flags.String("from-req", 0, "", "Generate roadmap with ML stubs from REQ acceptance criteria");
  c->flags.String("agent", 0, "", "Agent namespace in by_agent projects");
  c->flags.Bool("force", 0, false,
                "Recreate the roadmap from scratch at the same path (backlog/); refused if the "
                "roadmap is in another state. The req: link is only written if --req is also "
                "provided.");
  c->run = runRoadmapNew;
  return c;
}

}  // namespace vorlane::commands
