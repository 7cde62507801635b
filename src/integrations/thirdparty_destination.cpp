#include "integrations/thirdparty_destination.h"

#include <fmt/format.h>

#include "base/text.h"
#include "integrations/plans.h"

namespace vorlane::integrations {

Result<ThirdPartySkillDestination> ResolveThirdPartySkillDestination(const Catalog& catalog,
                                                                     std::string_view target_id,
                                                                     std::string_view scope,
                                                                     std::string_view slug) {
  const Target* target = catalog.FindTarget(target_id);
  if (target == nullptr) return MakeError(fmt::format("unknown target {}", text::Quote(target_id)));
  Result<std::vector<const Surface*>> surfaces = selectedSurfaces(kSkills, "", false, *target);
  if (!surfaces.ok()) return std::move(surfaces).take_error();
  const Surface& surface = *surfaces->front();
  const InstallPath* install = pathForScope(surface.Paths.Skills, scope);
  if (install == nullptr)
    return MakeError(fmt::format("target {} surface {} has no {} skills path", target->ID,
                                 surface.ID, scope));
  return ThirdPartySkillDestination{
      truncateBeforeIDSegment(install->Path) + "/thirdparty/" + std::string(slug) + ".md",
      surface.ID};
}

}  // namespace vorlane::integrations
