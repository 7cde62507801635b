/*
 * Runs the interactive `configure` wizard. If vorlane.yaml already exists in the current
 * directory, it first asks whether to recreate the file. It then shows one two-page form of five
 * text questions and turns the answers into a sparse file with config::buildConfigureFile. The
 * file is written under the resolved project root through pathguard: the root must resolve, the
 * target must pass RejectAndReport, and WriteInPlace then truncates and rewrites the file. A
 * failed form is wrapped as "erro no wizard", and in that case nothing is written.
 */
#include "commands/configure.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "commands/commands.h"
#include "config/writer.h"
#include "forms/run.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "project/layout.h"

namespace vorlane::commands {


namespace {

constexpr const char* kShort = "Wizard interativo para criar/recriar vorlane.yaml";
constexpr const char* kLong =
    "Wizard interativo que guia a configuração do vorlane.yaml.\n"
    "Gera arquivo esparso: apenas campos que diferem dos defaults são gravados.";

// The initial value doubles as the placeholder, so each question shows its default; the tests
// check the placeholder against each default.
forms::Field Question(const char* key, const char* title, const char* initial) {
  forms::Field f = forms::Input(key, title, initial);
  f.placeholder = initial;
  return f;
}

// Asks whether to recreate an existing vorlane.yaml; true to go on.
Result<bool> AskRecreate() {
  forms::Form form;
  form.groups.push_back({{forms::Select("action", "vorlane.yaml já existe. O que deseja fazer?",
                                        {{"Recriar do zero", "recreate"}, {"Cancelar", "cancel"}},
                                        "recreate")},
                         nullptr});
  Status s = forms::showForm(form);
  if (!s.ok()) return Wrap("erro no wizard", std::move(s).take_error());
  // Any value other than "cancel" means go on, so the preselected "recreate" applies when the user
  // picks nothing else.
  return form.Value("action") != "cancel";
}

Result<config::ConfigureAnswers> AskAnswers() {
  forms::Form form;
  // The four directory and limit questions sit on page one and the marker sits alone on page two.
  // No field is validated: raw text goes to buildConfigureFile, which silently drops unusable WIP
  // limits such as "abc" or "0".
  form.groups.push_back(
      {{Question("adr_dirs", "Diretórios de ADR (separados por vírgula)", "docs/adr"),
        Question("req_dir", "Diretório de REQs", "docs/req"),
        Question("roadmap_dir", "Diretório raiz de Roadmaps", "docs/roadmaps"),
        Question("wip_limit", "Limite de itens WIP simultâneos", "1")},
       nullptr});
  form.groups.push_back(
      {{Question("req_marker", "Marcador de REQ inline (ex: REQ: ou req_id:)", "REQ:")}, nullptr});
  Status s = forms::showForm(form);
  if (!s.ok()) return Wrap("erro no wizard", std::move(s).take_error());
  config::ConfigureAnswers a;
  a.adrDirs = form.Value("adr_dirs");
  a.reqDir = form.Value("req_dir");
  a.roadmapDir = form.Value("roadmap_dir");
  a.wipLimit = form.Value("wip_limit");
  a.reqMarker = form.Value("req_marker");
  return a;
}

Status RunConfigure(cli::Command& cmd) {
  // The existence check uses the bare file name and so looks in the current directory, while the
  // write below targets the resolved project root.
  if (fs::Exists(std::string(project::kConfigFile))) {
    Result<bool> go_on = AskRecreate();
    if (!go_on.ok()) return std::move(go_on).take_error();
    if (!*go_on) {
      cmd.Out() << "Operação cancelada.\n";
      return Status::Ok();
    }
  }
  Result<config::ConfigureAnswers> answers = AskAnswers();
  if (!answers.ok()) return std::move(answers).take_error();
  config::ConfigureFile file = config::buildConfigureFile(*answers);

  Result<std::string> found = project::Root();
  // Without a verifiable root nothing is written; the refusal names the file and carries the root
  // error.
  if (!found.ok()) return pathguard::RefuseUnverifiableRoot("vorlane.yaml", found.error());
  const std::string root = *found;
  const std::string target = path::Join(root, project::kConfigFile);
  // A refusal here is returned as is, without the write prefix, so its message begins with the
  // guard's own text.
  if (Status checked = pathguard::RejectAndReport(root, target); !checked.ok()) return checked;
  // kTruncate replaces the whole content, so nothing of an old vorlane.yaml survives, but the old
  // permission bits do: a 0600 file stays 0600 in the tests.
  Status written =
      pathguard::WriteInPlace(root, target, file.text, 0644, pathguard::WriteMode::kTruncate);
  if (!written.ok()) return Wrap("erro ao gravar vorlane.yaml", std::move(written).take_error());
  // customised counts the fields written, e.g. two ADR directories plus a non-default marker gives
  // "2 campos customizados".
  cmd.Out() << fmt::format("vorlane.yaml gravado com {} campos customizados\n", file.customised);
  return Status::Ok();
}

}  // namespace

std::unique_ptr<cli::Command> newConfigureCmd() {
  auto c = cli::NewCommand("configure", kShort);
  c->long_text = kLong;
  c->run = [](cli::Command& cmd, const cli::Args&) { return RunConfigure(cmd); };
  return c;
}

}  // namespace vorlane::commands
