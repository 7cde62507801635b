/*
 * Runs an external program for discovery through the process runner and turns each outcome into an
 * ExternalRun. Both output streams are merged and the run has a time limit. The environment switch
 * is checked first, so a disabled run returns before anything starts.
 */
#include "discover/external.h"

#include <cstdlib>
#include <string_view>

#include "base/process.h"

namespace vorlane::discover {

namespace {

/// A limit as a duration is usually written: "30s", "250ms".
std::string durationText(std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  // A whole number of seconds prints in seconds: 30000 gives "30s", while 300 gives "300ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
  return std::to_string(ms) + "ms";
}

}  // namespace

bool externalCommandsDisabled() {
  const char* v = std::getenv("VORLANE_DISABLE_EXTERNAL_COMMANDS");
  return v != nullptr && std::string_view(v) == "1";
}

ExternalRun runExternalCommand(const std::string& dir, const std::string& program,
                               const std::vector<std::string>& args,
                               std::chrono::milliseconds limit) {
  // An empty ExternalRun: empty output and a default status, which callers treat as success.
  if (externalCommandsDisabled()) return {};
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  process::Options opts;
  opts.dir = dir;
  opts.combine_output = true;
  opts.timeout_ms = static_cast<int>(limit.count());
  Result<process::Output> run = process::Run(argv, opts);
  // The program never started, so there is no output, only the runner's own error.
  if (!run.ok()) return {"", std::move(run).take_error()};
  if (run->timed_out)
    return {run->out,
            MakeError(program + " timed out after " + durationText(limit), ErrorKind::kTimeout)};
  // A nonzero exit and a kill by signal both become the runner's exit text, such as "exit status
  // 3". The printed output is kept so callers can show it.
  if (run->exit_code != 0 || run->signaled) return {run->out, MakeError(process::ExitText(*run))};
  return {run->out, Status::Ok()};
}

}  // namespace vorlane::discover
