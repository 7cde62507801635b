// Steps 15 and 16 of the scaffold run: slash-command prompts and pom.xml.
#include "scaffold/generated_steps.h"
#include "scaffold/project_files.h"

namespace vorlane::scaffold {

Status stepClaudeCommands(Context& ctx) { return generateClaudeCommandsInner(false, ctx.out); }

Status stepPomXML(Context& ctx) {
  if (ctx.settings.Backend != "java") return Status::Ok();
  Result<bool> written = GeneratePomXML(ctx.settings);
  if (!written.ok()) return Wrap("gerando pom.xml", std::move(written).take_error());
  if (*written)
    ctx.out << "  ✓ pom.xml\n";
  else
    ctx.out << "  ℹ pom.xml já existe — mantido\n";
  return Status::Ok();
}

}  // namespace vorlane::scaffold
