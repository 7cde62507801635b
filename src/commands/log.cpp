/*
 * Registers the `log` command, which prints a rule and then the last lines of the metrics log. The
 * args check rejects a negative --tail before run casts it to size_t. Run then loads the config,
 * opens the log at the path derived from it, and streams its lines through a deque bounded by the
 * count. A missing log file gives the "empty" message, and any other open error is returned.
 */
#include <deque>
#include <ostream>

#include "commands/commands.h"
#include "config/config.h"
#include "i18n/i18n.h"
#include "metrics/logfile.h"

namespace vorlane::commands {

namespace {

constexpr const char* kLogRule = "── vorlane log ─────────────────────────";

}  // namespace

std::unique_ptr<cli::Command> newLogCmd() {
  auto c = cli::NewCommand("log", "");
  c->short_lazy = [] { return i18n::T("log.description"); };
  c->flags.Int("tail", 0, 20, "").usage_lazy = [] { return i18n::T("log.tail"); };
  // Positional words are accepted and ignored; the count must not be negative.
  c->args_check = [](cli::Command& cmd, const cli::Args&) -> Status {
    const int64_t tail = cmd.GetInt("tail");
    if (tail >= 0) return Status::Ok();
    return MakeError("invalid argument \"" + std::to_string(tail) +
                         "\" for \"--tail\" flag: must be zero or more",
                     ErrorKind::kUsage);
  };
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    // The cast is sound only because args_check has already refused values below zero.
    const size_t tail = static_cast<size_t>(cmd.GetInt("tail"));
    VORLANE_TRY(cfg, config::Load());
    Result<metrics::LogFile> file = metrics::LogFile::Open(metrics::LogPath(cfg));
    if (!file.ok()) {
      if (file.error().kind != ErrorKind::kNotExist) return std::move(file).take_error();
      cmd.Out() << i18n::T("log.empty") << "\n";
      return Status::Ok();
    }
    // A read error or an over-long line ends the listing where it stands.
    std::deque<std::string> last;
    std::string line;
    while (file->NextLine(&line)) {
      // With --tail 0 every line is still read but none is kept, so only the rule is printed.
      if (tail == 0) continue;
      // The deque never holds more than `tail` lines. For example, with tail 2 and lines a, b, c,
      // pushing c first drops a, leaving b and c.
      if (last.size() == tail) last.pop_front();
      last.push_back(std::move(line));
    }
    std::ostream& out = cmd.Out();
    out << kLogRule << "\n";
    for (const std::string& l : last) out << l << "\n";
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
