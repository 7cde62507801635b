#pragma once
// The wave barrier: whether one wave of a roadmap may be released, decided
// by five checks in a fixed order (wave headings, ML completion, acceptance
// evidence, gate commands, governance validation), always all five.
#include <iosfwd>
#include <string>
#include <string_view>

#include "barrier/result.h"
#include "base/error.h"
#include "config/config.h"

namespace vorlane::barrier {

/// What is evaluated.
struct Request {
  std::string roadmap;             ///< the roadmap argument: a name or a path
  std::string wave;                ///< the requested wave label, trimmed and valid
  bool trust_local_gates = false;  ///< run the gates without the origin trust check
};

/// The roadmap named by `arg`: its base name without one ".md", plus ".md",
/// looked up in each wip folder, then each done folder; the first that is
/// there (and not a directory) wins. Not found: a usage error (kUsage)
/// "roadmap %q not found in wip/ nor done/ under <roadmap_dir>".
Result<std::string> resolveBarrierRoadmap(std::string_view arg, const config::ProjectConfig& cfg);

/// Evaluates the wave. The setup failures (roadmap not found or unreadable,
/// an unterminated code fence, a wave that is not there, a refused stack,
/// a malformed gates block) are errors of kind kUsage; a malformed
/// configuration is `config::Load`'s error. Each malformed wave heading is
/// noted on `notices` as it is found, before any of these.
Result<BarrierResult> Evaluate(const Request& request, std::ostream& notices);

}  // namespace vorlane::barrier
