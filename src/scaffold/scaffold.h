#pragma once
// The scaffold run: lays out a project's governance folders and files in a
// fixed order of steps. Each step keeps, completes or refreshes what is
// already there, so running it again finishes an interrupted run.
#include <array>
#include <ostream>
#include <string_view>

#include "base/error.h"
#include "harness/scaffold_config.h"
#include "scaffold/context.h"

namespace vorlane::scaffold {

struct Step {
  std::string_view what;  ///< for readers of the table and tests
  StepFn run;
};

/// The seventeen steps, in the order they run.
const std::array<Step, 17>& Steps();

/// Runs every step in the working directory with a copy of `cfg`, stopping
/// at the first error, which is returned unchanged; nothing already written
/// is undone.
Status Scaffold(const harness::ScaffoldConfig& cfg, std::ostream& out, std::ostream& err);

}  // namespace vorlane::scaffold
