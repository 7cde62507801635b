#pragma once
// The lifecycle states of governance documents, shared by the locators, the
// namespace rules and every rule that walks the state folders.
#include <array>
#include <string_view>

namespace vorlane::project {

/// The six lifecycle states, in their fixed order.
inline constexpr std::array<std::string_view, 6> lifecycleStateSet = {
    "backlog", "analyzing", "wip", "blocked", "done", "abandoned"};

/// True when `name` is exactly (case-sensitively) one of the six states.
inline bool isLifecycleState(std::string_view name) {
  for (std::string_view s : lifecycleStateSet)
    if (s == name) return true;
  return false;
}

}  // namespace vorlane::project
