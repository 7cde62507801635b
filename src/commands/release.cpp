/*
 * Registers the `release` command group. Its only subcommand, `tag <version>`, loads the project
 * configuration and hands the version to gitflow::runReleaseTag, along with default dependencies
 * bound to that configuration and to the command's output stream; all checks and publishing happen
 * there.
 */
#include "gitflow/release.h"

#include <ostream>

#include "commands/commands.h"
#include "config/config.h"

namespace vorlane::commands {

namespace {

// Long help attached to `release tag`; the preconditions it lists are checked inside
// runReleaseTag, not in this file.
constexpr const char* kReleaseTagLong =
    "Create and publish an annotated git tag for a release.\n"
    "\n"
    "It exists because 'vorlane ship' only pushes branches (a tag is not a branch\n"
    "operation), and ship's governance gate (\"REQ + roadmap in wip/\") does not apply\n"
    "to releases (see ADR-2026-08-19-caminho-governado-para-push-forcado-e-tag-de-release.md).\n"
    "Every precondition refuses with a message naming what to fix; the command never\n"
    "guesses.\n"
    "\n"
    "Preconditions:\n"
    "  1. A clean working tree.\n"
    "  2. The default branch (main/master), when checked out locally, up to date with\n"
    "     origin.\n"
    "  3. The version files at the tagged commit (internal/version/version.cpp,\n"
    "     npm/package.json, pypi/pyproject.toml) all carry <version> exactly.\n"
    "  4. A \"## [<version>] - YYYY-MM-DD\" section in CHANGELOG.md.\n"
    "  5. The tag absent locally and on origin.\n"
    "  6. The GitHub CLI (gh) available and authenticated. Only GitHub is supported;\n"
    "     other forges are refused with instructions to push the tag by hand.\n"
    "\n"
    "On success the tag is published through two GitHub API calls (POST git/tags,\n"
    "then POST git/refs), which keeps the annotation; a plain 'git push origin <tag>'\n"
    "loses it when the tag was made without -a, and the git-branch guard blocks that\n"
    "push form anyway.";

}  // namespace

std::unique_ptr<cli::Command> newReleaseCmd() {
  auto c = cli::NewCommand("release", "Governed release operations");
  auto tag = cli::NewCommand("tag <version>", "Create and publish an annotated release tag");
  tag->long_text = kReleaseTagLong;
  // Exactly one word is accepted, so args[0] in the handler is always the version.
  tag->args_check = cli::ExactArgs(1);
  tag->run = [](cli::Command& cmd, const cli::Args& args) -> Status {
    // From here on a refusal concerns the repository rather than the command line, so no usage
    // text follows the error.
    cmd.silence_usage = true;
    std::ostream& out = cmd.Out();
    // A configuration that fails to load ends the command before any git step.
    VORLANE_TRY(cfg, config::Load());
    return gitflow::runReleaseTag(args[0], gitflow::defaultReleaseTagDeps(cfg, out));
  };
  c->Add(std::move(tag));
  return c;
}

}  // namespace vorlane::commands
