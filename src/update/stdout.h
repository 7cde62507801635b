#pragma once
// Running a step with the process's standard output pointed at the null
// device, so that the lines the writers print do not mix with a document
// printed afterwards.
#include <functional>

#include "base/error.h"

namespace vorlane::update {

/// Runs `fn` with file descriptor 1 on /dev/null and restores it afterwards
/// (also when `fn` throws). Both the C++ and the C streams are flushed before
/// the switch, so nothing printed earlier is lost, and after `fn`, so
/// nothing it printed reaches the real output later. When /dev/null or a
/// copy of descriptor 1 cannot be had, `fn` runs with standard output
/// unchanged. Standard error is never redirected.
Status silenceStdout(const std::function<Status()>& fn);

}  // namespace vorlane::update
