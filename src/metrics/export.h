#pragma once
// The CSV export of the transitions and the metrics.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/runenv.h"
#include "metrics/calculate.h"
#include "metrics/transition.h"

namespace vorlane::metrics {

/// The working directory the export checks its target against (the run's).
inline auto& metricsGetwd = runenv::getwd;

/// `field` as a CSV field: enclosed in double quotes, inner quotes doubled,
/// when it holds a comma, a double quote, a CR or an LF; otherwise as it is.
std::string csvField(std::string_view field);

/// `v` with two decimals, rounded to the nearest hundredth (an exact tie to
/// the even digit): 84 → "84.00", 1.0/3 → "0.33".
std::string twoDecimals(double v);

/// Writes `transitions` (in their order, times as the log writes them in
/// local time) and `m` to `path` as CSV with LF line ends: the header
/// basename,from,to,timestamp, one record per transition, an empty line,
/// the header metric,value and the records cycle_time_mean_hours,
/// throughput_per_week and wip_count.
///
/// The path is where the user asked for the file. When it lies beneath the
/// working directory (links resolved), every existing component on the way
/// must be neither a symbolic link nor an irregular file (the path guard's
/// refusal, reported on standard error); a path outside is written as
/// named. The file is created or truncated with mode 0666 before the
/// umask. Errors: the guard's refusals, "metrics: criar CSV: <cause>", a
/// write error wrapped with the record being written, or the final write
/// error as it is. A failed export leaves what it wrote.
Status ExportCSV(const Metrics& m, const std::vector<Transition>& transitions,
                 const std::string& path);

}  // namespace vorlane::metrics
