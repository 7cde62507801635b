// Steps 15 and 16 of the scaffold run: slash-command prompts and pom.xml.
#include "scaffold/generated_steps.h"

namespace vorlane::scaffold {

Status stepClaudeCommands(Context&) { return Status::Ok(); }
Status stepPomXML(Context&) { return Status::Ok(); }

}  // namespace vorlane::scaffold
