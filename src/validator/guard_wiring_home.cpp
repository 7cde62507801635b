// The home-directory half of the guard wiring checks: the user-level hook
// files of each harness and the two guard scripts under ~/.vorlane/scripts.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/anchored.h"
#include "pathguard/home.h"
#include "validator/checks.h"
#include "validator/guard_forms.h"
#include "validator/guard_probe.h"
#include "validator/guard_wiring.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kEmDash = "\xe2\x80\x94";

// The home directory for these checks; nothing when it is unknown or empty.
std::optional<std::string> Home() {
  Result<std::string> home = pathguard::Dir();
  if (!home.ok() || home->empty()) return std::nullopt;
  return *home;
}

}  // namespace

std::vector<guardHookFile> guardGlobalHookFiles(std::string_view scriptMarker) {
  const char* kiro = scriptMarker == kGitBranchScriptMarker
                         ? ".kiro/hooks/vorlane-git-branch-guard.json"
                         : ".kiro/hooks/vorlane-credential-guard.json";
  return {
      {".claude/settings.json", "Claude Code", true, false, kShellFormTwoShell},
      {".codex/hooks.json", "Codex CLI", true, false, kShellFormTwoShell},
      {".gemini/settings.json", "Gemini CLI", true, false, kShellFormTwoShell},
      {".cursor/hooks.json", "Cursor", false, false, kShellFormTwoShell},
      {".copilot/settings.json", "GitHub Copilot CLI", true, false, kShellFormTwoShell},
      {kiro, "Kiro", true, false, kShellFormPosix},
  };
}

Result<Findings> validateGuardGlobalHookResolvable(std::string_view rule,
                                                   std::string_view scriptMarker,
                                                   std::string_view subcommandMarker,
                                                   std::string_view subcommandText) {
  std::optional<std::string> home = Home();
  if (!home) return Findings{};
  Findings out;
  bool found = false, two_shell = false;
  for (const guardHookFile& f : guardGlobalHookFiles(scriptMarker)) {
    nlohmann::json doc;
    hookFileState state = loadHookFile(path::Join(*home, f.path), doc);
    if (state == hookFileState::kAbsent) continue;
    if (state == hookFileState::kUnreadable) {
      out.push_back(fmt::format(
          "~/{} ({}, global scope) could not be read {} vorlane cannot tell whether {} is wired "
          "here, and {} cannot load any hook from a file it cannot read; fix the file, or run "
          "`vorlane update harness` to regenerate it",
          f.path, f.harness, kEmDash, scriptMarker, f.harness));
      continue;
    }
    if (state == hookFileState::kNotJSON) {
      out.push_back(fmt::format(
          "~/{} ({}, global scope) is not valid JSON {} vorlane cannot tell whether {} is wired "
          "here, and {} cannot load any hook from a file it cannot parse; fix the file, or run "
          "`vorlane update harness` to regenerate it",
          f.path, f.harness, kEmDash, scriptMarker, f.harness));
      continue;
    }
    if (state == hookFileState::kNotUTF8) {
      out.push_back(fmt::format(
          "~/{} ({}, global scope) is not valid UTF-8 {} vorlane cannot tell whether {} is wired "
          "here, and {} cannot load any hook from a file it cannot decode; fix the file's "
          "encoding, or run `vorlane update harness` to regenerate it",
          f.path, f.harness, kEmDash, scriptMarker, f.harness));
      continue;
    }

    for (const guardCommandMatch& m :
         distinctCommandMatches(collectCommandsWithMarker(doc, scriptMarker))) {
      // Only an absolute script path can be examined without a shell.
      if (!pathguard::IsAnchored(m.raw)) continue;
      if (f.requireTypeCommand && !m.typeIsCommand) {
        out.push_back(fmt::format(
            "~/{} ({}, global scope) references {} resolved to {}, but the hook entry is missing "
            "\"type\":\"command\" (or has an invalid type) {} {} will silently never execute "
            "it; run `vorlane update harness` to regenerate it",
            f.path, f.harness, scriptMarker, text::Quote(m.raw), kEmDash, f.harness));
        continue;
      }
      Result<fs::FileInfo> info = fs::Stat(m.raw);
      if (!info.ok()) {
        out.push_back(fmt::format(
            "~/{} ({}, global scope) references {} resolved to {}, but the script does not exist "
            "{} run `vorlane update harness` to regenerate it",
            f.path, f.harness, scriptMarker, text::Quote(m.raw), kEmDash));
      } else if (hostOS != "windows" && (info->mode & 0111) == 0) {
        out.push_back(fmt::format(
            "~/{} ({}, global scope) references {} resolved to {}, but the script is not "
            "executable {} run `vorlane update harness` to regenerate it",
            f.path, f.harness, scriptMarker, text::Quote(m.raw), kEmDash));
      }
    }

    const std::string expected = guardExpectedLine(subcommandText, f.shellForm);
    for (const guardCommandMatch& m :
         distinctCommandMatches(collectCommandsWithMarker(doc, subcommandMarker))) {
      if (f.requireTypeCommand && !m.typeIsCommand) {
        out.push_back(fmt::format(
            "~/{} ({}, global scope) references {}, but the hook entry is missing "
            "\"type\":\"command\" (or has an invalid type) {} {} will silently never execute "
            "it; run `vorlane update harness` to regenerate it",
            f.path, f.harness, text::Quote(m.raw), kEmDash, f.harness));
        continue;
      }
      if (matchGuardHookForm(m.raw, subcommandText, f.shellForm) == GuardFormMatch::kNone)
        out.push_back(fmt::format(
            "~/{} ({}, global scope) has {} but the expected form for this CLI is {} {} run "
            "`vorlane update harness` to regenerate",
            f.path, f.harness, text::Quote(m.raw), text::Quote(expected), kEmDash));
      found = true;
      if (f.shellForm == kShellFormTwoShell) two_shell = true;
    }
  }
  if (found) {
    Findings probe = guardBinaryProbeOnce(two_shell);
    out.insert(out.end(), probe.begin(), probe.end());
  }
  return out;
}

Result<Findings> validateGuardGlobalHookShLegacyWarnings(std::string_view scriptMarker) {
  std::optional<std::string> home = Home();
  if (!home) return Findings{};
  Findings out;
  for (const guardHookFile& f : guardGlobalHookFiles(scriptMarker)) {
    nlohmann::json doc;
    if (loadHookFile(path::Join(*home, f.path), doc) != hookFileState::kDecoded) continue;
    if (collectCommandsWithMarker(doc, scriptMarker).empty()) continue;
    out.push_back(fmt::format(
        "~/{} ({}, global scope) references {} {} this script does not execute on Windows "
        "outside Git Bash; run `vorlane update harness` to migrate to the `vorlane guard` "
        "subcommand form",
        f.path, f.harness, scriptMarker, kEmDash));
  }
  return out;
}

namespace {

Result<Findings> GlobalOlderFormWarnings(std::string_view scriptMarker,
                                         std::string_view subcommandMarker,
                                         std::string_view subcommandText,
                                         std::string (*older)(std::string_view, int),
                                         std::string_view explanation) {
  std::optional<std::string> home = Home();
  if (!home) return Findings{};
  Findings out;
  for (const guardHookFile& f : guardGlobalHookFiles(scriptMarker)) {
    nlohmann::json doc;
    if (loadHookFile(path::Join(*home, f.path), doc) != hookFileState::kDecoded) continue;
    const std::string old_form = older(subcommandText, f.shellForm);
    const std::string current = guardExpectedLine(subcommandText, f.shellForm);
    for (const guardCommandMatch& m : collectCommandsWithMarker(doc, subcommandMarker)) {
      if (m.raw != old_form || m.raw == current) continue;
      out.push_back(fmt::format("~/{} ({}, global scope) has {} {} {}", f.path, f.harness,
                                text::Quote(m.raw), kEmDash, explanation));
      break;
    }
  }
  return out;
}

}  // namespace

Result<Findings> validateGuardGlobalHookD2InlineWarnings(std::string_view scriptMarker,
                                                         std::string_view subcommandMarker,
                                                         std::string_view subcommandText) {
  return GlobalOlderFormWarnings(scriptMarker, subcommandMarker, subcommandText, guardD2LegacyLine,
                                 "linha antiga, falha aberta sem o vorlane no PATH; rode "
                                 "`vorlane update harness` para migrar para a forma D11 "
                                 "fail-closed");
}

Result<Findings> validateGuardGlobalHookD11LegacyWarnings(std::string_view scriptMarker,
                                                          std::string_view subcommandMarker,
                                                          std::string_view subcommandText) {
  return GlobalOlderFormWarnings(scriptMarker, subcommandMarker, subcommandText, guardD11LegacyLine,
                                 "forma D11 pr\xc3\xa9-ML-6C, passa sa\xc3\xad"
                                 "das "
                                 "\xe2\x89\xa0{0,2} \xc3\xadntegras no PowerShell; rode `vorlane "
                                 "update harness` para migrar para a forma D11 revista");
}

Result<Findings> validateClaudeGuardHookMatcherGlobalWarnings() {
  Result<std::string> home = osUserHomeDir();
  if (!home.ok() || home->empty()) return Findings{};
  nlohmann::json doc;
  if (loadHookFile(path::Join({*home, ".claude", "settings.json"}), doc) != hookFileState::kDecoded)
    return Findings{};
  return validateClaudeGuardHookMatcherWarningsInFile(doc, "~/.claude/settings.json");
}

}  // namespace vorlane::validator
