#pragma once
// What every step of the scaffold run shares: the set-up choices, the
// project root and where to print. A step is a plain function of this
// record; the run calls them in a fixed order (scaffold.h).
#include <ostream>
#include <string>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

struct Context {
  /// The run's own copy of the choices; no step changes it.
  harness::ScaffoldConfig settings;
  /// The project root: the working directory with its links resolved
  /// (project::Root). Set by the first step; every later step may rely on
  /// it being absolute and checks each target beneath it with
  /// pathguard::RejectAndReport before writing.
  std::string root;
  /// The working directory as the run found it (runenv::getwd), empty when
  /// it could not be found. Steps that hand "the current directory" to a
  /// writer pass this.
  std::string cwd;
  /// Success lines ("  ✓ …") and the run's warnings go here.
  std::ostream& out;
  /// Notices meant for standard error.
  std::ostream& err;
};

/// One step: writes its files, prints its own lines on ctx.out and returns
/// its first error (already wrapped as the step's message requires), which
/// ends the run. A step that has nothing to do returns Ok without output.
using StepFn = Status (*)(Context& ctx);

/// The root a writer checks its targets against: the project root for an
/// empty `dir` or exactly "."; otherwise pathguard::ResolveRoot(dir).
/// Errors pass through unchanged.
Result<std::string> scaffoldRoot(const std::string& dir);

}  // namespace vorlane::scaffold
