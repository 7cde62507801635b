/*
 * Reports the home directory by passing on runenv::homeDir's value or error unchanged.
 */
#include "pathguard/home.h"

#include "base/runenv.h"

namespace vorlane::pathguard {

Result<std::string> Dir() { return runenv::homeDir(); }

}  // namespace vorlane::pathguard
