#pragma once
// The code a roadmap wave declares: its gate commands, run through `sh`
// only from a roadmap that matches the one on origin/main (or that the user
// chose to trust), only after every text passed vetting.
#include <string>
#include <string_view>
#include <vector>

#include "barrier/result.h"
#include "base/error.h"
#include "roadmapdoc/gates.h"
#include "roadmapdoc/lines.h"

namespace vorlane::barrier {

/// The one failure of a gates check that could not start a shell.
inline constexpr std::string_view kShellMissing =
    "gates not evaluated: sh not found in PATH — install a POSIX shell (e.g. Git Bash, WSL) to "
    "evaluate gates";

/// The gates of the wave in [start, end); a malformed block is a usage
/// error (kUsage) carrying the grammar's message.
Result<std::vector<roadmapdoc::GateCmd>> parseGatesWithLines(const roadmapdoc::Lines& lines,
                                                             int start, int end);

/// Whether the gates of a roadmap may run.
struct Trust {
  bool trusted = false;
  std::string reason;  ///< "gates not evaluated: …" when not trusted
};

/// The origin trust check: the roadmap at `roadmap_path` must be committed
/// on refs/remotes/origin/main (as it stands: nothing is fetched) with
/// exactly the bytes of `local`. Git runs with this process's environment
/// and its messages are not shown; the first failing step gives the reason.
Trust roadmapTrustForGates(const std::string& roadmap_path, std::string_view local);

/// The outcome of vetting or of a gates check.
struct GatesOutcome {
  std::string status;  ///< "" (vetting found nothing), kPassed, kBlocked or kNotEvaluated
  std::vector<std::string> evidence;
  std::vector<std::string> failures;
};

/// Vets every gate before any runs: a text spanning lines, a text ending in
/// an odd number of backslashes, and a text `sh -n` rejects are failures
/// (kBlocked); a shell that cannot be started makes the whole check
/// kNotEvaluated with kShellMissing alone. An empty status: all clear.
GatesOutcome checkGateFragments(const std::vector<roadmapdoc::GateCmd>& gates);

/// How one gate ended.
struct GateRun {
  int exit_code = 0;          ///< the shell's status, -1 when a signal ended it
  bool start_failed = false;  ///< the shell could not be started
};

/// Runs `text` as the standard input of `sh` with `env` as its whole
/// environment, in the working directory, output discarded, no time limit.
/// A text holding a line break is not run and counts as exit code 2.
GateRun runGateCommand(const std::string& text, const std::vector<std::string>& env);

/// Runs every gate in order without stopping at a failing one: "<text>:
/// exit 0" is evidence, "<text>: exit N" a failure (kBlocked). A shell that
/// cannot be started ends the loop: kNotEvaluated with kShellMissing alone.
GatesOutcome evalGateCommands(const std::vector<std::string>& texts,
                              const std::vector<std::string>& env);

/// The gates check of a wave: unless `trust_local`, the trust check first
/// (run even when the wave declares no gate); then vetting, then the gates.
BarrierCheck CheckGates(const std::vector<roadmapdoc::GateCmd>& gates,
                        const std::string& roadmap_path, std::string_view local,
                        bool trust_local, const std::vector<std::string>& env);

}  // namespace vorlane::barrier
