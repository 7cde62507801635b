#include <algorithm>
#include "commands/root.h"

#include <cstdlib>
#include <iostream>

#include "base/text.h"
#include "cli/completion.h"
#include "commands/commands.h"

namespace vorlane::commands {

namespace {

constexpr const char* kRootLong =
    "vorlane enforces a traceable delivery chain:\n"
    "ADR → REQ → ROADMAP → backlog/wip/done\n"
    "\n"
    "Run 'vorlane init' to set up governance in your project.";

}  // namespace

std::unique_ptr<cli::Command> newRootCmd() {
  auto root = cli::NewCommand("vorlane", "vorlane — governed software delivery framework");
  root->long_text = kRootLong;
  root->version = VORLANE_VERSION;
  root->version_template = "vorlane {{.Version}}\n";
  // Every command that reaches its handler has parsed its flags and passed
  // its argument check: from here on an error is not a usage mistake.
  root->persistent_pre_run = [](cli::Command& cmd, const cli::Args&) -> Status {
    cmd.silence_usage = true;
    return Status::Ok();
  };

  auto help = newHelpCmd();
  help->silence_errors = true;
  help->silence_usage = true;
  root->flags.Bool("version", 0, false, "version for vorlane");

  // Registration order is part of the interface; the listings sort by name.
  // Each command is built only when it is run or listed, so a guard or
  // `--version` does not pay for the whole tree. Each line carries its place
  // in the full order of thirty commands.
  struct Entry {
    const char* name;
    std::unique_ptr<cli::Command> (*make)();
  };
  static constexpr Entry kCommands[] = {
      {"init", newInitCmd},                   // 1
      {"update", newUpdateCmd},               // 2
      {"skills", newSkillsCmd},               // 3
      {"agents", newAgentsCmd},               // 4
      {"adr", newADRCmd},                     // 5
      {"req", newReqCmd},                     // 6
      {"roadmap", newRoadmapCmd},             // 7
      {"status", newStatusCmd},               // 8
      {"validate", newValidateCmd},           // 9
      {"baseline", newBaselineCmd},           // 10
      {"help", nullptr},                      // 11, built at once: it serves the root's help
      {"configure", newConfigureCmd},         // 12
      {"version", newVersionCmd},             // 13
      {"log", newLogCmd},                     // 14
      {"discover", newDiscoverCmd},           // 15
      {"serve", newServeCmd},                 // 16
      {"metrics", newMetricsCmd},             // 17
      {"sync", newSyncCmd},                   // 18
      {"context", newContextCmd},             // 19
      {"note", newNoteCmd},                   // 20
      {"ship", newShipCmd},                   // 21
      {"release", newReleaseCmd},             // 22
      {"barrier", newBarrierCmd},             // 23
      {"branch", newBranchCmd},               // 24
      {"commit", newCommitCmd},               // 25
      {"push", newPushCmd},                   // 26
      {"changelog", newChangelogCmd},         // 27
      {"doctor", newDoctorCmd},               // 28
      {"audit-surface", newAuditSurfaceCmd},  // 29
      {"guard", newGuardCmd},                 // 30
  };
  for (const Entry& e : kCommands) {
    if (e.make == nullptr) {
      root->help_command = &root->Add(std::move(help));
      continue;
    }
    root->AddLazy(e.name, e.make);
  }
  root->AddLazy("completion", cli::NewCompletionCommand);
  return root;
}

bool isCommandUnderGuard(const cli::Command* cmd) {
  if (cmd == nullptr) return false;
  std::string path = const_cast<cli::Command*>(cmd)->Path();
  return path.size() >= 13 && path.compare(0, 13, "vorlane guard") == 0;
}

bool parseUnknownCommandError(const std::string& error_text, const std::string& root_path,
                              std::string* word) {
  static const std::string kPrefix = "unknown command \"";
  if (error_text.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  std::string rest = error_text.substr(kPrefix.size());
  size_t end = rest.find("\" for \"" + root_path + "\"");
  if (end == std::string::npos) return false;
  *word = rest.substr(0, end);
  return true;
}

std::vector<std::string> unknownCommandCandidates(cli::Command& root) {
  std::vector<std::string> names;
  for (cli::Command* c : root.Commands()) {
    if (!c->IsAvailable()) continue;
    if (c->Name() == "completion") continue;
    names.push_back(c->Name());
  }
  return names;
}

int levenshteinDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  return d[a.size()][b.size()];
}

bool suggestCommand(const std::string& word, const std::vector<std::string>& candidates,
                    std::string* name) {
  std::string typed = text::ToLower(word);
  bool found = false;
  int best = 0;
  for (const std::string& c : candidates) {
    std::string lower = text::ToLower(c);
    int d = levenshteinDistance(typed, lower);
    bool prefix = !typed.empty() && lower.compare(0, typed.size(), typed) == 0;
    if (d > 2 && !prefix) continue;
    if (!found || d < best || (d == best && c < *name)) {
      found = true;
      best = d;
      *name = c;
    }
  }
  return found;
}

bool formatUnknownCommandError(cli::Command& root, const Error& error, std::string* text) {
  // Only the root reports unknown words this way; the error keeps the word as
  // typed, so it is quoted once here.
  std::string word;
  if (!parseUnknownCommandError(error.message, root.Path(), &word)) return false;
  std::string raw;
  if (cli::UnknownCommandWord(error, &raw)) word = raw;
  std::string out = "Error: unknown command " + text::Quote(word) + " for " +
                    text::Quote(root.Path()) + "\n";
  std::string suggestion;
  if (suggestCommand(word, unknownCommandCandidates(root), &suggestion))
    out += "Did you mean " + text::Quote(suggestion) + "?\n";
  out += "Run '" + root.Path() + " --help' for usage.";
  *text = out;
  return true;
}

namespace {

/// Runs `args` through `root`, printing any error; the exit status.
int runTree(std::unique_ptr<cli::Command>& root, const std::vector<std::string>& args,
            std::ostream& out, std::ostream& err) {
  root->out_stream = &out;
  root->err_stream = &err;
  // The shell prints every error itself, after the parser is done.
  root->silence_errors = true;
  root->silence_usage = true;
  cli::Outcome outcome = cli::Run(*root, args);
  if (outcome.status.ok()) return 0;
  const Error& e = outcome.status.error();
  cli::Command* cmd = outcome.command != nullptr ? outcome.command : root.get();
  out.flush();
  std::string report;
  if (const Error* cause = e.Find(ErrorKind::kMalformedConfig)) {
    // A malformed configuration ends whatever command needed it, with the
    // one message the file's author must see.
    err << cause->message << "\n";
  } else if (e.exit_status != 0) {
    // The command has already said what it had to say.
    if (!e.message.empty()) err << e.message << "\n";
    err.flush();
    return e.exit_status;
  } else if (formatUnknownCommandError(*root, e, &report)) {
    err << report << "\n";
  } else {
    if (cmd->silence_errors)
      err << e.message << "\n";
    else
      err << "Error: " << e.message << "\n";
    if (!cmd->silence_usage) err << cmd->UsageText() << "\n";
  }
  err.flush();
  return isCommandUnderGuard(cmd) ? 2 : 1;
}

}  // namespace

int ExecuteArgs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto root = newRootCmd();
  return runTree(root, args, out, err);
}

void Execute(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto root = newRootCmd();
  int status = runTree(root, args, std::cout, std::cerr);
  // The tree lives until the process ends: taking it apart would only cost
  // time on every run. Kept reachable so leak checkers do not report it.
  [[maybe_unused]] static cli::Command* kept = nullptr;
  kept = root.release();
  std::cout.flush();
  if (status != 0) std::exit(status);
}

}  // namespace vorlane::commands
