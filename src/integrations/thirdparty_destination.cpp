/*
 * Builds a third-party skill's path from the target's default skills install for the given scope.
 */
#include "integrations/thirdparty_destination.h"

#include <fmt/format.h>

#include "integrations/plans.h"

namespace vorlane::integrations {

Result<ThirdPartySkillDestination> ResolveThirdPartySkillDestination(const Catalog& catalog,
                                                                     std::string_view target_id,
                                                                     std::string_view scope,
                                                                     std::string_view slug) {
  // Errors from defaultInstall pass through unchanged; a surface that has no install for the scope
  // is its own error.
  Result<DefaultInstall> d = defaultInstall(catalog, target_id, kSkills, scope);
  if (!d.ok()) return std::move(d).take_error();
  if (d->install == nullptr)
    return MakeError(fmt::format("target {} surface {} has no {} skills path", d->target->ID,
                                 d->surface->ID, scope));
  // The install path is cut by truncateBeforeIDSegment, then thirdparty/<slug>.md is appended and
  // paired with the surface ID.
  return ThirdPartySkillDestination{
      truncateBeforeIDSegment(d->install->Path) + "/thirdparty/" + std::string(slug) + ".md",
      d->surface->ID};
}

}  // namespace vorlane::integrations
