#pragma once
// How discovery's writers report a failed write of a file they open
// themselves.
#include <string>
#include <utility>

#include "base/error.h"

namespace vorlane::discover {

/// A failed write as the steps report it: a path-guard refusal as it came
/// (the guard has printed why), a failed write of the data under
/// `write_ctx` (as it came when that is empty), anything else (opening,
/// checking the file) under `open_ctx`.
inline Status wrapFileError(Status s, const std::string& open_ctx, const std::string& write_ctx) {
  if (s.ok()) return s;
  Error e = std::move(s).take_error();
  if (e.kind == ErrorKind::kRefused) return e;
  if (e.message.rfind("write ", 0) == 0)
    return write_ctx.empty() ? e : Wrap(write_ctx, std::move(e));
  return Wrap(open_ctx, std::move(e));
}

}  // namespace vorlane::discover
