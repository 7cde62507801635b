#pragma once
// Where users and CI download vorlane's installer: build settings
// (VORLANE_RELEASE_URL, VORLANE_INSTALLER, VORLANE_INSTALLER_DIGEST in
// CMakeLists.txt), so a fork or a mirror publishes elsewhere without code
// changes.
#include <string>
#include <string_view>

namespace vorlane::scaffold {

/// The folder of release `version`'s downloads, without a final "/".
std::string releaseDownloadDir(std::string_view version);

/// The folder of the latest release's downloads, without a final "/".
std::string latestDownloadDir();

/// The installer script's file name ("install.sh" by default).
std::string_view installerName();

/// The file published beside the installer whose first field is the
/// installer's SHA-256 digest in hexadecimal ("install.sh.sha256").
std::string_view installerDigestName();

}  // namespace vorlane::scaffold
