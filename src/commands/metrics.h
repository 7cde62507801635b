#pragma once
// The pieces of `metrics` that tests exercise without running the command.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "metrics/calculate.h"
#include "metrics/transition.h"

namespace vorlane::commands {

/// The period of a `--since` value "<digits>d" in nanoseconds. Fails with
/// the grammar's message (not yet behind "invalid --since format").
Result<int64_t> parseSincePeriod(std::string_view value);

/// The transitions, in order, whose time is not before `now` − `period`.
std::vector<metrics::Transition> keepSince(const std::vector<metrics::Transition>& transitions,
                                           std::chrono::system_clock::time_point now,
                                           int64_t period);

/// The printed block of `m`, each line ending in a newline.
std::string metricsBlock(const metrics::Metrics& m);

}  // namespace vorlane::commands
