/*
 * Sets the default of hostOS once, during static initialization, from the target-platform macros;
 * any other platform reads "unknown".
 */
#include "guard/host.h"

namespace vorlane::guard {

namespace {

const char* DefaultHostOS() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__linux__)
  return "linux";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

}  // namespace

std::string hostOS = DefaultHostOS();

}  // namespace vorlane::guard
