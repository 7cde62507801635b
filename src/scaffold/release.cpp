/*
 * Builds the release download folders from the build-time base URL and returns the installer and
 * digest file names, which also come from build macros.
 */
#include "scaffold/release.h"

namespace vorlane::scaffold {

std::string releaseDownloadDir(std::string_view version) {
  return std::string(VORLANE_RELEASE_URL) + "/download/v" + std::string(version);
}

std::string latestDownloadDir() { return std::string(VORLANE_RELEASE_URL) + "/latest/download"; }

std::string_view installerName() { return VORLANE_INSTALLER; }

std::string_view installerDigestName() { return VORLANE_INSTALLER_DIGEST; }

}  // namespace vorlane::scaffold
