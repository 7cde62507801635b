#pragma once
// The containment check every home-directory file target runs first.
#include <optional>
#include <string>
#include <string_view>

#include "update/report.h"

namespace vorlane::update {

/// The path guard's check of `target` beneath `home` (RejectAndReport with
/// the home directory as root: a symbolic link or an irregular entry on the
/// way, the home directory itself included, is refused and its line printed
/// on standard error). On refusal, the target's failed result with the
/// refusal text; nothing when the target may be written.
std::optional<TargetResult> rejectHarnessSymlink(const std::string& home, const std::string& target,
                                                 std::string_view id, std::string_view display);

}  // namespace vorlane::update
