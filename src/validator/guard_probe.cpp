/*
 * Checks whether the `vorlane` that hooks will run can serve the guards, and warns about
 * project-root binaries that cmd.exe would pick up first. Every contact with the system goes
 * through the replaceable function values set below to their defaults. guardBinaryProbeOnce checks
 * in a fixed order: PATH lookup, then `guard --help`, then on Windows with a two-shell entry the
 * PowerShell policy and then Git Bash. It returns the first failure only.
 * validateVorlaneBinaryInProjectRoot lists the working directory and reports each vorlane.exe,
 * .cmd or .bat it finds there, ignoring case.
 */
#include "validator/guard_probe.h"

#include <fmt/format.h>

#include <cstdlib>

#include "base/fs.h"
#include "base/path.h"
#include "base/process.h"
#include "base/text.h"
#include "project/readcache.h"
#include "validator/checks.h"
#include "validator/validator.h"

namespace vorlane::validator {

namespace {

// 5000 ms, so each child process gets five seconds.
constexpr int kProbeTimeoutMs = 5000;

#if defined(_WIN32)
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

// Only `p` is lowercased, so `lower_suffix` must already be lowercase; "VORLANE.PS1" with ".ps1"
// matches.
bool HasSuffixFold(std::string_view p, std::string_view lower_suffix) {
  std::string lower = text::ToLower(p);
  return lower.size() >= lower_suffix.size() &&
         std::string_view(lower).substr(lower.size() - lower_suffix.size()) == lower_suffix;
}

// An unset variable and an empty one both come back as "".
std::string Getenv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

Result<std::string> DefaultLookPath(std::string_view name) { return process::LookPath(name); }

Status DefaultRunHelp(const std::string& exe) {
  process::Options opts;
  opts.timeout_ms = kProbeTimeoutMs;
  opts.discard_output = true;
  Result<process::Output> out = process::Run({exe, "guard", "--help"}, opts);
  if (!out.ok()) return std::move(out).take_error();
  // Checked before `signaled`, so a timeout carries ErrorKind::kTimeout.
  if (out->timed_out) return MakeError("signal: killed", ErrorKind::kTimeout);
  if (out->signaled) return MakeError("signal: killed");
  if (out->exit_code != 0) return MakeError(fmt::format("exit status {}", out->exit_code));
  return Status::Ok();
}

// A bash on PATH counts only if its lowercased path contains "/git/". Otherwise the fixed install
// folders under ProgramFiles, ProgramFiles(x86) and LOCALAPPDATA are tried in that order, and the
// first one that exists wins.
std::string DefaultFindGitBash() {
  if (Result<std::string> bash = process::LookPath("bash");
      bash.ok() && text::Contains(text::ToLower(*bash), "/git/"))
    return *bash;
  std::vector<std::string> candidates;
  for (const char* var : {"ProgramFiles", "ProgramFiles(x86)"}) {
    std::string base = Getenv(var);
    if (!base.empty()) candidates.push_back(path::Join({base, "Git", "bin", "bash.exe"}));
  }
  if (std::string local = Getenv("LOCALAPPDATA"); !local.empty())
    candidates.push_back(path::Join({local, "Programs", "Git", "bin", "bash.exe"}));
  for (const std::string& c : candidates)
    if (fs::Stat(c).ok()) return c;
  return "";
}

GitBashLookup DefaultGitBashLookup(const std::string& bash) {
  process::Options opts;
  opts.timeout_ms = kProbeTimeoutMs;
  Result<process::Output> out = process::Run({bash, "-lc", "command -v vorlane"}, opts);
  // `ran` is false only when the shell could not be started. A non-zero exit counts as ran with no
  // line, which guardGitBashBinaryProbe reports as not found.
  if (!out.ok()) return {"", false};
  if (out->timed_out || out->signaled || out->exit_code != 0) return {"", true};
  // Taking the last non-blank line skips anything the login profile prints first. For
  // "hello\n/c/u/vorlane\r\n" the result is "/c/u/vorlane".
  std::string_view s = out->out;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  std::vector<std::string> lines = text::Split(s, "\n");
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string line = text::TrimSpace(*it);
    if (!line.empty()) return {line, true};
  }
  return {"", true};
}

// Within each PATH entry, .ps1 is tried first, so a vorlane.ps1 wins over a vorlane.exe in the
// same folder.
std::string DefaultFindVorlaneOnPath() {
  std::string path_list = Getenv("PATH");
  if (path_list.empty()) return "";
  for (const std::string& dir : text::Split(path_list, std::string(1, kPathListSeparator))) {
    for (const char* suffix : {".ps1", ".exe", ".cmd", ".bat"}) {
      std::string candidate = path::Join(dir, std::string("vorlane") + suffix);
      if (fs::Stat(candidate).ok()) return candidate;
    }
  }
  return "";
}

std::string DefaultExecutionPolicy() {
  process::Options opts;
  opts.timeout_ms = kProbeTimeoutMs;
  // Dropping this variable from the child's environment keeps it from overriding the policy the
  // child reports.
  opts.remove_env_prefixes = {"PSExecutionPolicyPreference="};
  Result<process::Output> out =
      process::Run({"powershell", "-NoProfile", "-Command", "Get-ExecutionPolicy"}, opts);
  // "" never equals "Restricted", so a failed query produces no warning.
  if (!out.ok() || out->timed_out || out->signaled || out->exit_code != 0) return "";
  return text::TrimSpace(out->out);
}

}  // namespace

// Tests assign replacements to these values; the probes call only through them.
std::function<Result<std::string>(std::string_view)> guardLookPath = DefaultLookPath;
std::function<Status(const std::string&)> guardRunHelp = DefaultRunHelp;
std::function<std::string()> guardFindGitBash = DefaultFindGitBash;
std::function<GitBashLookup(const std::string&)> guardGitBashLookup = DefaultGitBashLookup;
std::function<std::string()> guardFindVorlaneOnPath = DefaultFindVorlaneOnPath;
std::function<std::string()> guardExecutionPolicy = DefaultExecutionPolicy;

Findings guardBinaryProbeOnce(bool twoShellFound) {
  Result<std::string> found = guardLookPath("vorlane");
  if (!found.ok())
    return {
        "vorlane binary not found in PATH \xe2\x80\x94 the hook will fail open; install vorlane "
        "(make install / pip install -g vorlane / npm install -g vorlane) or ensure it is "
        "on PATH"};
  if (!guardRunHelp(*found).ok())
    return {
        fmt::format("the vorlane resolved at {} does not have the guard subcommand \xe2\x80\x94 "
                    "the hook will fail open; update vorlane (make install / pip install "
                    "--upgrade vorlane / npm install -g vorlane)",
                    text::Quote(*found))};
  // The policy check comes first; the Git Bash probe runs only when the policy check has nothing
  // to report.
  if (hostOS == "windows" && twoShellFound) {
    if (Findings m = guardCheckPS1RestrictedPolicy(); !m.empty()) return m;
    return guardGitBashBinaryProbe(*found);
  }
  return {};
}

Findings guardCheckPS1RestrictedPolicy() {
  std::string launcher = guardFindVorlaneOnPath();
  // With no launcher found on PATH there is nothing to judge, so there is no finding.
  if (launcher.empty()) return {};
  if (HasSuffixFold(launcher, ".ps1") && text::EqualFold(guardExecutionPolicy(), "Restricted"))
    return {
        "vorlane resolves to a PowerShell script (.ps1) under Restricted execution policy "
        "\xe2\x80\x94 the hook will fail open (exit 0 instead of exit 2); run: "
        "Set-ExecutionPolicy -Scope CurrentUser RemoteSigned"};
  return {};
}

Findings guardGitBashBinaryProbe(const std::string& resolved) {
  std::string bash = guardFindGitBash();
  if (bash.empty()) return {};
  GitBashLookup lookup = guardGitBashLookup(bash);
  // A Git Bash that could not be started gives no finding, unlike one that ran and found nothing.
  if (!lookup.ran) return {};
  if (lookup.line.empty())
    return {
        "the Git Bash login shell (used by Claude Code on Windows to run hooks) cannot find "
        "vorlane in its PATH \xe2\x80\x94 the hook will fail open (exit 127); install vorlane "
        "on a path that the Git Bash login profile resolves (the login profile prepends "
        "~/bin to PATH \xe2\x80\x94 add a current vorlane there or ensure the installed binary "
        "is on a PATH entry that login inherits)"};
  std::string converted = guardPosixToWindowsPath(lookup.line);
  if (text::Contains(converted, ":\\") &&
      !text::EqualFold(guardStripExe(converted), guardStripExe(resolved)) &&
      !guardRunHelp(converted).ok())
    return {
        fmt::format("the Git Bash login shell (used by Claude Code on Windows to run hooks) "
                    "resolves {}, which does not have the guard subcommand \xe2\x80\x94 the hook "
                    "will fail open; remove or update that binary (the Git Bash login profile "
                    "prepends ~/bin to PATH)",
                    converted)};
  return {};
}

std::string guardPosixToWindowsPath(std::string_view p) {
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // The length test needs a third character, so "/c" stays as it is while "/c/" becomes "C:\". A
  // lowercase drive letter is uppercased.
  if (p.size() > 2 && p[0] == '/' && p[2] == '/' && is_letter(p[1])) {
    std::string out;
    out.push_back(p[1] >= 'a' ? static_cast<char>(p[1] - 'a' + 'A') : p[1]);
    out += ":\\";
    for (char c : p.substr(3)) out.push_back(c == '/' ? '\\' : c);
    return out;
  }
  return std::string(p);
}

std::string guardStripExe(std::string_view p) {
  // 4 is the length of ".exe".
  if (HasSuffixFold(p, ".exe")) return std::string(p.substr(0, p.size() - 4));
  return std::string(p);
}

Result<Findings> validateVorlaneBinaryInProjectRoot() {
  Result<std::string> cwd = validatorGetwd();
  if (!cwd.ok()) return std::move(cwd).take_error();
  Result<std::vector<std::string>> names = project::listDir(*cwd);
  if (!names.ok()) return std::move(names).take_error();
  Findings findings;
  for (const std::string& name : *names) {
    std::string lower = text::ToLower(name);
    // Only these three names are reported; a vorlane.ps1 in the root is not.
    if (lower == "vorlane.exe" || lower == "vorlane.cmd" || lower == "vorlane.bat")
      findings.push_back(fmt::format(
          "{} exists in the project root \xe2\x80\x94 cmd.exe searches the current directory "
          "before PATH, so Kiro and Amazon Q will run this local binary instead of the installed "
          "vorlane; remove it from the project root",
          name));
  }
  return findings;
}

}  // namespace vorlane::validator
