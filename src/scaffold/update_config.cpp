/*
 * Copies the five set-up fields of the loaded configuration's Update section into fresh scaffold
 * settings; a load error passes straight through.
 */
#include "scaffold/update_config.h"

#include "config/config.h"

namespace vorlane::scaffold {

Result<harness::ScaffoldConfig> loadUpdateConfig() {
  VORLANE_TRY(cfg, config::Load());
  harness::ScaffoldConfig s;
  s.Hooks = cfg.Update.Hooks;
  s.CI = cfg.Update.CI;
  s.Backend = cfg.Update.Backend;
  s.Frontend = cfg.Update.Frontend;
  s.PkgManager = cfg.Update.PkgManager;
  return s;
}

}  // namespace vorlane::scaffold
