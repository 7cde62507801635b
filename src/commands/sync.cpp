// `vorlane sync --to=linear|jira`.
#include <fmt/format.h>

#include "base/text.h"
#include "commands/commands.h"
#include "sync/sync.h"

namespace vorlane::commands {

namespace {

// One table line: `first` padded to 55 characters, a blank, then `second`. The 54-dash rule padded
// to 55 lines up under the header.
void Row(std::ostream& out, std::string_view first, std::string_view second) {
  out << text::PadRight(first, 55) << " " << second << "\n";
}

}  // namespace

std::unique_ptr<cli::Command> newSyncCmd() {
  auto cmd = cli::NewCommand("sync", "Sync Open REQs to a project management tool");
  cmd->long_text =
      "Reads every Open REQ that has no linked issue yet, creates an issue for it in the target\n"
      "tool and records the returned identifier in the REQ. REQs with a linked issue are\n"
      "skipped, so the command can be run again.\n"
      "\n"
      "  --to=linear  creates Linear issues; needs LINEAR_API_KEY and LINEAR_TEAM_ID\n"
      "  --to=jira    creates Jira issues; needs JIRA_BASE_URL, JIRA_EMAIL, JIRA_TOKEN and\n"
      "               JIRA_PROJECT\n"
      "\n"
      "The credentials come from those environment variables or from vorlane.yaml under\n"
      "linear_api_key, linear_team_id, jira_base_url, jira_email, jira_token and jira_project.";
  // Only presence is enforced here; the value itself is checked in `run`.
  cmd->flags.String("to", 0, "", "Target PM tool: linear or jira").required = true;
  cmd->args_check = cli::NoArgs();
  cmd->run = [](cli::Command& c, const cli::Args&) -> Status {
    const std::string& to = c.GetString("to");
    // An unknown target, for example "asana", fails before either sync function is called.
    if (to != "jira" && to != "linear")
      return MakeError(
          fmt::format("unknown target {} — use --to=linear or --to=jira", text::Quote(to)));
    std::ostream& err = c.Err();
    // Warnings are written to the error stream line by line as they come, so the table on Out()
    // stays unbroken.
    sync::Warn warn = [&err](const std::string& line) { err << line << "\n"; };
    Result<std::vector<sync::SyncResult>> results =
        to == "jira" ? sync::SyncToJira(warn) : sync::SyncToLinear(warn);
    if (!results.ok()) {
      std::string req_dir;
      // A "no REQs found" failure is reported as a plain message on Out() and counts as success.
      // IsNoREQsFound fills req_dir for that message.
      if (sync::IsNoREQsFound(results.error(), &req_dir)) {
        c.Out() << fmt::format("No REQs found in req_dir {}\n", text::Quote(req_dir));
        return Status::Ok();
      }
      // Any other failure is returned as the command's error, and no table is printed.
      return std::move(results).take_error();
    }
    std::ostream& out = c.Out();
    Row(out, "REQ", "ISSUE");
    Row(out, std::string(54, '-'), std::string(10, '-'));
    // Skipped is tested before Error, so a skipped result always shows "(skipped)". A row with
    // ERROR does not make the command fail, because the loop always ends in Status::Ok().
    for (const sync::SyncResult& r : *results) {
      if (r.Skipped)
        Row(out, r.REQPath, "(skipped)");
      else if (r.Error)
        Row(out, r.REQPath, "ERROR: " + r.Error->message);
      else
        Row(out, r.REQPath, r.IssueID);
    }
    return Status::Ok();
  };
  return cmd;
}

}  // namespace vorlane::commands
