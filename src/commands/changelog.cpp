/*
 * Defines `changelog`. It reads CHANGELOG.md from the working directory and prints it whole with
 * --all. Otherwise it prints one parsed section: the one named by --version, or the first section
 * found.
 */
#include <ostream>

#include "base/fs.h"
#include "changelog/read.h"
#include "changelog/sections.h"
#include "commands/commands.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newChangelogCmd() {
  auto c = cli::NewCommand("changelog", "Show entries from CHANGELOG.md");
  c->flags.String("version", 0, "", "Show a specific version section");
  c->flags.Bool("all", 0, false, "Show the entire CHANGELOG.md");
  // Positional words are accepted and ignored.
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    Result<std::string> wd = fs::Getwd();
    if (!wd.ok()) return std::move(wd).take_error();
    Result<std::string> text = changelog::Read(*wd);
    if (!text.ok()) return std::move(text).take_error();
    // --all is checked first, so it wins and --version is ignored.
    if (cmd.GetBool("all")) {
      cmd.Out() << *text;
      return Status::Ok();
    }
    std::vector<changelog::Section> sections = changelog::ParseSections(*text);
    const std::string& version = cmd.GetString("version");
    changelog::Section section;
    if (!version.empty()) {
      Result<changelog::Section> found = changelog::FindVersion(sections, version);
      // A version that is not present returns FindVersion's error.
      if (!found.ok()) return std::move(found).take_error();
      section = std::move(found).value();
    } else if (!sections.empty()) {
      // Without --version, the first parsed section is shown.
      section = std::move(sections.front());
    } else {
      // A file with no version sections is a not-found error rather than empty output.
      return MakeError("CHANGELOG.md has no version sections", ErrorKind::kNotFound);
    }
    cmd.Out() << changelog::FormatSection(section.Version, section.Date, section.Body);
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
