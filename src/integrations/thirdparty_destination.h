#pragma once
// Where a third-party skill file goes for a harness target: a "thirdparty"
// folder beside the target's own skill folders.
#include <string>
#include <string_view>

#include "base/error.h"
#include "integrations/catalog.h"

namespace vorlane::integrations {

/// A third-party skill's destination and the surface it belongs to.
struct ThirdPartySkillDestination {
  std::string Destination;  ///< "~/..." for the global scope, relative for the project
  std::string Surface;
};

/// The skill folder of the target's default skills surface for `scope`,
/// then "/thirdparty/<slug>.md" (".claude/skills/thirdparty/x.md"). Errors:
/// "unknown target %q", "target %s has no supported %s surface", "target %s
/// surface %s has no %s skills path".
Result<ThirdPartySkillDestination> ResolveThirdPartySkillDestination(const Catalog& catalog,
                                                                     std::string_view target_id,
                                                                     std::string_view scope,
                                                                     std::string_view slug);

}  // namespace vorlane::integrations
