#include "commands/root.h"

#include <cstdio>

namespace vorlane::commands {

void Execute(int argc, char** argv) { std::fputs("vorlane " VORLANE_VERSION "\n", stdout); }

}  // namespace vorlane::commands
