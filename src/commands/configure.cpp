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
#include "config/yaml_scalar.h"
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
constexpr const char* kHeader = "# vorlane.yaml — gerado por vorlane configure\n";

// The WIP limit typed: a decimal integer with an optional sign; anything
// else, a number too large to hold, or one below 1 gives 1.
int64_t ParseWipLimit(const std::string& typed) {
  std::string s = text::TrimSpace(typed);
  size_t digits = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  if (digits >= s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos)
    return 1;
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < 1) return 1;
  return v;
}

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
  return form.Value("action") != "cancel";
}

Result<ConfigureAnswers> AskAnswers() {
  const ConfigureAnswers defaults;
  forms::Form form;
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
  ConfigureAnswers a;
  a.adrDirs = form.Value("adr_dirs");
  a.reqDir = form.Value("req_dir");
  a.roadmapDir = form.Value("roadmap_dir");
  a.wipLimit = form.Value("wip_limit");
  a.reqMarker = form.Value("req_marker");
  return a;
}

Status RunConfigure(cli::Command& cmd) {
  if (fs::Exists(std::string(project::kConfigFile))) {
    Result<bool> go_on = AskRecreate();
    if (!go_on.ok()) return std::move(go_on).take_error();
    if (!*go_on) {
      cmd.Out() << "Operação cancelada.\n";
      return Status::Ok();
    }
  }
  Result<ConfigureAnswers> answers = AskAnswers();
  if (!answers.ok()) return std::move(answers).take_error();
  ConfigureFile file = buildConfigureFile(*answers);

  Result<std::string> found = project::Root();
  if (!found.ok()) return pathguard::RefuseUnverifiableRoot("vorlane.yaml", found.error());
  const std::string root = *found;
  const std::string target = path::Join(root, project::kConfigFile);
  if (Status checked = pathguard::RejectAndReport(root, target); !checked.ok()) return checked;
  Status written =
      pathguard::WriteInPlace(root, target, file.text, 0644, pathguard::WriteMode::kTruncate);
  if (!written.ok()) return Wrap("erro ao gravar vorlane.yaml", std::move(written).take_error());
  cmd.Out() << fmt::format("vorlane.yaml gravado com {} campos customizados\n", file.customised);
  return Status::Ok();
}

}  // namespace

std::vector<std::string> parseCommaSeparated(std::string_view typed) {
  std::vector<std::string> out;
  for (const std::string& piece : text::Split(typed, ",")) {
    std::string t = text::TrimSpace(piece);
    if (!t.empty()) out.push_back(std::move(t));
  }
  if (out.empty()) out.push_back("docs/adr");
  return out;
}

bool stringSliceEqual(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a == b;
}

ConfigureFile buildConfigureFile(const ConfigureAnswers& answers) {
  std::vector<std::string> lines;
  int customised = 0;

  std::vector<std::string> adr_dirs = parseCommaSeparated(answers.adrDirs);
  if (!stringSliceEqual(adr_dirs, {"docs/adr"})) {
    ++customised;
    lines.push_back("adr_dirs:");
    for (const std::string& d : adr_dirs) lines.push_back("  - " + config::YAMLScalar(d));
  }
  std::string req_dir = text::TrimSpace(answers.reqDir);
  if (req_dir != "docs/req") {
    ++customised;
    lines.push_back("req_dir: " + config::YAMLScalar(req_dir));  // empty stays "req_dir: "
  }
  std::string roadmap_dir = text::TrimSpace(answers.roadmapDir);
  if (roadmap_dir != "docs/roadmaps") {
    ++customised;
    lines.push_back("roadmap_dir: " + config::YAMLScalar(roadmap_dir));
  }
  int64_t wip = ParseWipLimit(answers.wipLimit);
  if (wip != 1) {
    ++customised;
    lines.push_back(fmt::format("wip_limit: {}", wip));
  }
  std::string marker = text::TrimSpace(answers.reqMarker);
  if (marker != "REQ:") {
    ++customised;
    lines.push_back("link_fields:");
    lines.push_back("  req:");
    // Escaped, so that a marker holding a quote or a backslash cannot leave
    // a file that no later command can load.
    lines.push_back("    - " + config::YAMLDoubleQuoted(marker));
  }

  ConfigureFile file;
  file.text = kHeader;
  if (!lines.empty()) file.text += text::Join(lines, "\n") + "\n";
  file.customised = customised;
  return file;
}

std::unique_ptr<cli::Command> newConfigureCmd() {
  auto c = cli::NewCommand("configure", kShort);
  c->long_text = kLong;
  c->run = [](cli::Command& cmd, const cli::Args&) { return RunConfigure(cmd); };
  return c;
}

}  // namespace vorlane::commands
