#include "update/homecheck.h"

#include "pathguard/guard.h"

namespace vorlane::update {

std::optional<TargetResult> rejectHarnessSymlink(const std::string& home, const std::string& target,
                                                 std::string_view id, std::string_view display) {
  Status s = pathguard::RejectAndReport(home, target);
  if (s.ok()) return std::nullopt;
  return TargetResult{std::string(id), std::string(kFailed), std::string(display),
                      s.error().message};
}

}  // namespace vorlane::update
