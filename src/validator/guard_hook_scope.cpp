/*
 * Runs the guard wiring checks over one scope of hook files, either the project's or the home
 * directory's. Each file is loaded with loadHookFile. Absent files are skipped; files that cannot
 * be read, parsed or decoded are reported. In decoded files, commands carrying the script marker
 * are checked for reaching an executable script, and commands carrying the subcommand marker are
 * checked for "type":"command" and an accepted form. The binary probe runs at most once per call,
 * after all files, and only if some subcommand entry passed the type check. The legacy checks look
 * at decoded files only and leave load failures to guardHookResolvableIn.
 */
#include "validator/guard_hook_scope.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "pathguard/anchored.h"
#include "validator/guard_probe.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kEmDash = "\xe2\x80\x94";

// The finding for a hook file that exists but cannot be examined.
std::string UnusableFileFinding(hookFileState state, const std::string& label,
                                const hookspec::guardHookFile& f, std::string_view scriptMarker,
                                std::string_view update) {
  // These defaults cover any non-decoded state other than kNotJSON and kNotUTF8; kNotJSON keeps
  // the default "fix the file".
  std::string_view what = "could not be read", cannot = "read", fix = "fix the file";
  if (state == hookFileState::kNotJSON) {
    what = "is not valid JSON";
    cannot = "parse";
  } else if (state == hookFileState::kNotUTF8) {
    what = "is not valid UTF-8";
    cannot = "decode";
    fix = "fix the file's encoding";
  }
  return fmt::format(
      "{} {} {} vorlane cannot tell whether {} is wired here, and {} cannot load any hook from a "
      "file it cannot {}; {}, or run `{}` to regenerate it",
      label, what, kEmDash, scriptMarker, f.harness, cannot, fix, update);
}

// What the findings about an older form say after the command.
std::string OlderFormExplanation(hookspec::GuardFormMatch legacy, std::string_view update) {
  // kD2Legacy gets one text; every other value gets the D11 text.
  if (legacy == hookspec::GuardFormMatch::kD2Legacy)
    return fmt::format(
        "linha antiga, falha aberta sem o vorlane no PATH; rode `{}` para migrar para a forma "
        "D11 fail-closed",
        update);
  return fmt::format(
      "forma D11 pr\xc3\xa9-ML-6C, passa sa\xc3\xad"
      "das \xe2\x89\xa0{{0,2}} \xc3\xadntegras no PowerShell; rode `{}` para migrar para a forma "
      "D11 revista",
      update);
}

}  // namespace

std::string guardHookFileLabel(const guardHookScope& scope, const hookspec::guardHookFile& f) {
  // For path "a/hooks.json" and harness "h", this gives "~/a/hooks.json (h, global scope)".
  if (scope.global) return fmt::format("~/{} ({}, global scope)", f.path, f.harness);
  return fmt::format("{} ({})", f.path, f.harness);
}

std::string_view guardHookUpdateCommand(const guardHookScope& scope) {
  return scope.global ? "vorlane update harness" : "vorlane update";
}

Findings guardHookResolvableIn(const guardHookScope& scope, std::string_view scriptMarker,
                               std::string_view subcommandMarker,
                               std::string_view subcommandText) {
  const std::string_view update = guardHookUpdateCommand(scope);
  Findings out;
  // Both flags gather across all files, so a single probe covers the whole scope.
  bool found = false, two_shell = false;
  for (const hookspec::guardHookFile& f : scope.files) {
    nlohmann::json doc;
    hookFileState state = loadHookFile(path::Join(scope.dir, f.path), doc);
    // A missing file is not a finding; the scope may list files a project does not use.
    if (state == hookFileState::kAbsent) continue;
    const std::string label = guardHookFileLabel(scope, f);
    if (state != hookFileState::kDecoded) {
      out.push_back(UnusableFileFinding(state, label, f, scriptMarker, update));
      continue;
    }

    for (const guardCommandMatch& m :
         distinctCommandMatches(collectCommandsWithMarker(doc, scriptMarker))) {
      std::optional<std::string> script;
      // In the home scope, the raw command is taken as the path, without unquoting or resolving
      // against a folder.
      if (scope.global) {
        // Only an absolute script path can be examined without a shell.
        if (!pathguard::IsAnchored(m.raw)) continue;
        script = m.raw;
      } else {
        auto [unquoted, quoted] = unquoteHookCommand(m.raw);
        // When the file demands root-anchored paths, a path that depends on the working directory
        // is reported with its reason and not resolved further.
        if (f.requireRootAnchored &&
            classifyHookAnchorage(unquoted, quoted) == hookPathCwdDependent) {
          out.push_back(fmt::format("{} references {} {}", label, scriptMarker,
                                    cwdDependentReason(unquoted)));
          continue;
        }
        // A command that does not resolve to a path is passed over without a finding.
        script = resolveCredentialGuardHookPath(m.raw, scope.dir);
        if (!script) continue;
      }
      // Checked before the file is examined, so an entry the harness would never run gets only
      // this one finding.
      if (f.requireTypeCommand && !m.typeIsCommand) {
        out.push_back(fmt::format(
            "{} references {} resolved to {}, but the hook entry is missing "
            "\"type\":\"command\" (or has an invalid type) {} {} will silently never execute "
            "it; run `{}` to regenerate it",
            label, scriptMarker, text::Quote(*script), kEmDash, f.harness, update));
        continue;
      }
      // Any Stat error, not only a missing file, is reported as "does not exist".
      Result<fs::FileInfo> info = fs::Stat(*script);
      if (!info.ok()) {
        out.push_back(fmt::format(
            "{} references {} resolved to {}, but the script does not exist {} run `{}` to "
            "regenerate it",
            label, scriptMarker, text::Quote(*script), kEmDash, update));
      } else if (hostOS != "windows" && (info->mode & 0111) == 0) {
        out.push_back(fmt::format(
            "{} references {} resolved to {}, but the script is not executable {} run `{}` to "
            "regenerate it",
            label, scriptMarker, text::Quote(*script), kEmDash, update));
      }
    }

    // Computed per file, because each file has its own shell form.
    const std::string expected = hookspec::guardExpectedLine(subcommandText, f.shellForm);
    for (const guardCommandMatch& m :
         distinctCommandMatches(collectCommandsWithMarker(doc, subcommandMarker))) {
      if (f.requireTypeCommand && !m.typeIsCommand) {
        out.push_back(fmt::format(
            "{} references {}, but the hook entry is missing \"type\":\"command\" (or has an "
            "invalid type) {} {} will silently never execute it; run `{}` to regenerate it",
            label, text::Quote(m.raw), kEmDash, f.harness, update));
        continue;
      }
      // A command in no accepted form still sets `found`, so the probe runs for it too. Legacy
      // forms match here and are left to guardHookOlderFormIn.
      if (hookspec::matchGuardHookForm(m.raw, subcommandText, f.shellForm) == hookspec::GuardFormMatch::kNone)
        out.push_back(fmt::format(
            "{} has {} but the expected form for this CLI is {} {} run `{}` to regenerate", label,
            text::Quote(m.raw), text::Quote(expected), kEmDash, update));
      // Entries missing "type":"command" leave through the `continue` above and never count as
      // found.
      found = true;
      if (f.shellForm == hookspec::kShellFormTwoShell) two_shell = true;
    }
  }
  if (found) {
    // two_shell is true when at least one found entry sits in a two-shell file; on Windows that
    // turns on the extra probes.
    Findings probe = guardBinaryProbeOnce(two_shell);
    out.insert(out.end(), probe.begin(), probe.end());
  }
  return out;
}

Findings guardHookShLegacyIn(const guardHookScope& scope, std::string_view scriptMarker) {
  Findings out;
  for (const hookspec::guardHookFile& f : scope.files) {
    nlohmann::json doc;
    // Files that cannot be loaded are skipped silently, since guardHookResolvableIn already
    // reports them.
    if (loadHookFile(path::Join(scope.dir, f.path), doc) != hookFileState::kDecoded) continue;
    // One warning per file, however many commands carry the marker.
    if (collectCommandsWithMarker(doc, scriptMarker).empty()) continue;
    out.push_back(fmt::format(
        "{} references {} {} this script does not execute on Windows outside Git Bash; run `{}` "
        "to migrate to the `vorlane guard` subcommand form",
        guardHookFileLabel(scope, f), scriptMarker, kEmDash, guardHookUpdateCommand(scope)));
  }
  return out;
}

Findings guardHookOlderFormIn(const guardHookScope& scope, std::string_view subcommandMarker,
                              std::string_view subcommandText, hookspec::GuardFormMatch legacy) {
  const std::string explanation = OlderFormExplanation(legacy, guardHookUpdateCommand(scope));
  Findings out;
  for (const hookspec::guardHookFile& f : scope.files) {
    nlohmann::json doc;
    if (loadHookFile(path::Join(scope.dir, f.path), doc) != hookFileState::kDecoded) continue;
    // Built per file, from that file's shell form.
    const std::string old_form = legacy == hookspec::GuardFormMatch::kD2Legacy
                                     ? hookspec::guardD2LegacyLine(subcommandText, f.shellForm)
                                     : hookspec::guardD11LegacyLine(subcommandText, f.shellForm);
    const std::string current = hookspec::guardExpectedLine(subcommandText, f.shellForm);
    for (const guardCommandMatch& m : collectCommandsWithMarker(doc, subcommandMarker)) {
      // In non-two-shell forms the D11 line equals the current line. The second test stops a
      // current command from being called older.
      if (m.raw != old_form || m.raw == current) continue;
      out.push_back(fmt::format("{} has {} {} {}", guardHookFileLabel(scope, f),
                                text::Quote(m.raw), kEmDash, explanation));
      // Only the first older command in a file is reported.
      break;
    }
  }
  return out;
}

}  // namespace vorlane::validator
