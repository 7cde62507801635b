/*
 * Builds and writes two kinds of project files: the Claude slash-command files and a starter Maven
 * pom.xml. The short prompts are assembled from runBlock and an install hint, which uses the
 * download directory, installer and digest names from the release helpers. The longer prompts come
 * from embedded assets. generateClaudeCommandsInner writes every template into the commands
 * directory and keeps existing files unless forced. GeneratePomXML writes pom.xml only when
 * nothing stands at that path, and says whether it created the file.
 */
#include "scaffold/project_files.h"

#include "base/embed.h"
#include "base/fs.h"
#include "base/path.h"
#include "generators/names.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "scaffold/release.h"
#include "scaffold/layout.h"
#include "scaffold/writes.h"

namespace vorlane::scaffold {

namespace {

/// The three ways to install vorlane, one per line, each indented by two
/// blanks. The release script runs only once its digest matches.
std::string installOptions() {
  const std::string dir = latestDownloadDir();
  const std::string installer(installerName());
  const std::string digest(installerDigestName());
  // The digest file's first field and the installer name are joined by two spaces, the line format
  // `sha256sum -c` reads. Because the steps are chained with &&, `sh` runs only after both
  // downloads and the check succeed.
  return "  curl -sSfLO " + dir + "/" + installer + " && curl -sSfLO " + dir + "/" + digest +
         " && echo \"$(awk '{print $1; exit}' " + digest + ")  " + installer +
         "\" | sha256sum -c - && sh " + installer +
         "\n"
         "  npm install -g vorlane\n"
         "  pip install vorlane\n";
}

/// What the agent does when the command is missing, in the fenced form of
/// the short prompts.
std::string installHint() {
  // Shared by the adr, req, validate and status prompts; move.md uses installOptions directly with
  // its own wording.
  return "Se o comando falhar com `vorlane: command not found` (ou erro parecido), diga ao usuário "
         "que o vorlane não está instalado:\n"
         "\n"
         "```\n"
         "O vorlane não está instalado. Instale com uma das opções:\n" +
         installOptions() + "```\n";
}

// A fenced bash block holding the one command, closed by a line feed.
std::string runBlock(std::string_view command) {
  return "```bash\n" + std::string(command) + "\n```\n";
}

std::string embedded(std::string_view name) {
  // An asset that Find does not return becomes an empty string, so that template's file is written
  // empty.
  return std::string(embed::Find("assets/scaffold/commands/" + std::string(name)).value_or(""));
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& slashCommandTemplates() {
  // Allocated once and never freed, so the returned reference stays valid even during static
  // destruction. "$ARGUMENTS" is kept literally in the prompt text.
  static const auto* kTemplates = new std::vector<std::pair<std::string, std::string>>{
      {"adr.md",
       "Crie um ADR (Architecture Decision Record) com o vorlane.\n"
       "\n"
       "Execute no terminal:\n"
       "\n" +
           runBlock("vorlane adr new \"$ARGUMENTS\"") + "\n" + installHint()},
      {"req.md",
       "Crie uma REQ (requisito) com o vorlane.\n"
       "\n"
       "Execute no terminal:\n"
       "\n" +
           runBlock("vorlane req new \"$ARGUMENTS\"") +
           "\n"
           "⚠ Em projetos com `roadmap_namespacing: by_agent` e dois ou mais agentes, o comando é "
           "`vorlane req new --agent <seu-agente> \"$ARGUMENTS\"`.\n"
           "\n" +
           installHint()},
      {"validate.md",
       "Valide a governança do projeto com o vorlane.\n"
       "\n"
       "Execute no terminal:\n"
       "\n" +
           runBlock("vorlane validate") + "\n" + installHint()},
      {"status.md",
       "Mostre o estado de governança do projeto com o vorlane.\n"
       "\n"
       "Execute no terminal:\n"
       "\n" +
           runBlock("vorlane status") + "\n" + installHint()},
      {"move.md",
       "Mova um roadmap para outro estado com o vorlane.\n"
       "\n"
       "Execute no terminal:\n"
       "\n" +
           runBlock("vorlane roadmap move $ARGUMENTS") +
           "\n"
           "Formato esperado: `<nome-do-roadmap> <estado>`\n"
           "\n"
           "Estados válidos: `backlog`, `analyzing`, `wip`, `blocked`, `done`, `abandoned`\n"
           "\n"
           "Exemplo: `/vorlane:move meu-roadmap analyzing`\n"
           "\n"
           "Se o comando falhar com `vorlane: command not found`, o vorlane não está instalado. "
           "Instale com:\n" +
           installOptions()},
      {"roadmap.md", embedded("roadmap.md")},
      {"barrier.md", embedded("barrier.md")},
      {"architect.md", embedded("architect.md")},
      {"implement.md", embedded("implement.md")},
  };
  return *kTemplates;
}

Status generateClaudeCommandsInner(bool force, std::ostream& out) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateClaudeCommandsInner", std::move(root).take_error());
  // The directory is made before the loop, so a failure here is reported as "creating <dir>" and
  // no file is written.
  if (Status s = ensureDir(*root, kClaudeCommandsDir); !s.ok())
    return wrapWrite("creating " + std::string(kClaudeCommandsDir), std::move(s));
  int written = 0, kept = 0;
  for (const auto& [name, text] : slashCommandTemplates()) {
    const std::string rel = std::string(kClaudeCommandsDir) + "/" + name;
    const std::string target = path::Join(*root, rel);
    // Lstat counts any entry, including a symlink, as existing; without `force` it is kept and
    // counted.
    if (!force && fs::Lstat(target).ok()) {
      ++kept;
      continue;
    }
    // kTruncate replaces an existing file's content when `force` is set.
    if (Status s = pathguard::WriteInPlace(*root, target, text, 0644,
                                           pathguard::WriteMode::kTruncate);
        !s.ok())
      return wrapWrite("writing " + rel, std::move(s));
    ++written;
  }
  // Example: of the nine templates, if two already exist the line reads "(7 slash commands
  // criados, 2 já existiam — não sobrescritos)". With `force`, `kept` stays 0 and the short form
  // is printed.
  if (kept == 0)
    out << "  ✓ " << kClaudeCommandsDir << " (" << written << " slash commands)\n";
  else
    out << "  ✓ " << kClaudeCommandsDir << " (" << written << " slash commands criados, " << kept
        << " já existiam — não sobrescritos)\n";
  return Status::Ok();
}

namespace {

/// Text content for an XML element: the characters with a meaning in XML
/// written as references.
std::string xmlText(std::string_view s) {
  // Escapes only &, < and >, which is enough for element content, the only place the name is used.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string pomXMLText(std::string_view project_name) {
  // When the slug comes out empty, "my-app" is used as the artifactId.
  std::string artifact = generators::toSlug(project_name);
  if (artifact.empty()) artifact = "my-app";
  // The display name is escaped; for example, "A&B" becomes "A&amp;B". An empty name becomes "My
  // App".
  const std::string name = xmlText(project_name.empty() ? "My App" : project_name);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<project xmlns=\"http://maven.apache.org/POM/4.0.0\"\n"
         "         xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
         "         xsi:schemaLocation=\"http://maven.apache.org/POM/4.0.0 "
         "https://maven.apache.org/xsd/maven-4.0.0.xsd\">\n"
         "  <modelVersion>4.0.0</modelVersion>\n"
         "\n"
         "  <parent>\n"
         "    <groupId>org.springframework.boot</groupId>\n"
         "    <artifactId>spring-boot-starter-parent</artifactId>\n"
         "    <version>3.3.0</version>\n"
         "    <relativePath />\n"
         "  </parent>\n"
         "\n"
         "  <groupId>com.example</groupId>\n"
         "  <artifactId>" + artifact + "</artifactId>\n"
         "  <version>0.0.1-SNAPSHOT</version>\n"
         "  <name>" + name + "</name>\n"
         "  <description>" + name + " — generated by vorlane</description>\n"
         "\n"
         "  <properties>\n"
         "    <java.version>21</java.version>\n"
         "  </properties>\n"
         "\n"
         "  <dependencies>\n"
         "    <dependency>\n"
         "      <groupId>org.springframework.boot</groupId>\n"
         "      <artifactId>spring-boot-starter-web</artifactId>\n"
         "    </dependency>\n"
         "    <dependency>\n"
         "      <groupId>org.springframework.boot</groupId>\n"
         "      <artifactId>spring-boot-starter-actuator</artifactId>\n"
         "    </dependency>\n"
         "    <dependency>\n"
         "      <groupId>org.springframework.boot</groupId>\n"
         "      <artifactId>spring-boot-starter-test</artifactId>\n"
         "      <scope>test</scope>\n"
         "    </dependency>\n"
         "  </dependencies>\n"
         "\n"
         "  <build>\n"
         "    <plugins>\n"
         "      <plugin>\n"
         "        <groupId>org.springframework.boot</groupId>\n"
         "        <artifactId>spring-boot-maven-plugin</artifactId>\n"
         "      </plugin>\n"
         "    </plugins>\n"
         "  </build>\n"
         "</project>\n";
}

Result<bool> GeneratePomXML(const harness::ScaffoldConfig& cfg) {
  const std::string text = pomXMLText(cfg.ProjectName);
  Result<std::string> root = project::Root();
  // When the root cannot be found, the result is a refusal for pom.xml instead of a write attempt.
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot("pom.xml", root.error());
  const std::string target = path::Join(*root, "pom.xml");
  // Whatever stands at pom.xml is the project's own and is not written to.
  if (fs::Lstat(target).ok()) return false;
  if (Status s = pathguard::RejectAndReport(*root, target); !s.ok()) return std::move(s).take_error();
  // Created only: a pom.xml that appears meanwhile is the project's, not ours.
  Status s = pathguard::WriteInPlace(*root, target, text, 0644, pathguard::WriteMode::kExclusive);
  if (!s.ok()) {
    // A lost creation race (kExist) gives false, the same as finding the file up front.
    if (s.error().kind == ErrorKind::kExist) return false;
    return std::move(s).take_error();
  }
  // True only when this call created the file.
  return true;
}

}  // namespace vorlane::scaffold
